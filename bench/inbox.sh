#!/usr/bin/env bash
# The Inbox with a real window under Xvfb, in one run: receiving 5,000 files of 16 KiB with
# the Inbox shown against the headless rate, the UI thread's time per received file, the
# longest frame meanwhile, and the first frame and scrolling frames with 10,000 entries.
# Fails (exit 1) when a run fails or a target is missed (marked MISSED, after every figure).
set -euo pipefail
build=${1:?build dir}
here=$(cd "$(dirname "$0")" && pwd)
exec /usr/bin/python3 -B "$here/inbox_bench.py" "$build"
