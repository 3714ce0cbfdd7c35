#!/usr/bin/env bash
# The Inbox with 10,000 received files: first frame and longest scroll frame.
set -euo pipefail
QT_QPA_PLATFORM=offscreen exec "$1/bench/inbox_bench" "${PARCELO_BENCH_ENTRIES:-10000}"
