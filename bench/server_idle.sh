#!/usr/bin/env bash
# The peer server under 500 idle TLS and 500 silent TCP connections: cap, answers, memory.
set -euo pipefail
exec "$1/bench/server_idle_bench"
