#!/usr/bin/env bash
# The Inbox with 10,000 received files: first frame and longest scroll frame, list and grid.
set -euo pipefail
for view in list grid; do
  QT_QPA_PLATFORM=offscreen "$1/bench/inbox_bench" "${PARCELO_BENCH_ENTRIES:-10000}" "$view"
done
