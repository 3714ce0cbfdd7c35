#!/usr/bin/env bash
# The Send tab with 10,000 selected files and 200 nearby devices: derive time and frame time.
set -euo pipefail
exec "$1/bench/sendtab_bench"
