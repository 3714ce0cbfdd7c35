#!/usr/bin/env bash
# Peak memory and throughput of one 4 GiB streamed upload through the upload client.
set -euo pipefail
exec "$1/bench/peerupload_bench" 4
