#!/usr/bin/env bash
# Transfer throughput between two headless peers in two network namespaces joined by
# veth: (a) one 4 GiB file, (b) 10,000 files of 16 KiB, and as the reference in the same
# run curl uploading the same 4 GiB file over HTTPS (TLS 1.3, same cipher) to nginx, which
# writes the body to disk. Also a 1 GiB file for the memory target. Prints MiB/s, the
# ratio to the reference, files per second and the peak RSS of sender and receiver.
# Usage (scripts/bench runs it inside `unshare --net`): bench/transfer.sh BUILD_DIR
set -euo pipefail
build=${1:?build dir}
peer="$build/parcelo-test-peer"
[ -x "$peer" ] || { echo "missing $peer"; exit 1; }
big_gib=${PARCELO_BENCH_GIB:-4}
small_count=${PARCELO_BENCH_FILES:-10000}

work=$(mktemp -d /tmp/parcelo-bench-XXXXXX)
tag=$$
nsa="pcbench-a-$tag" nsb="pcbench-b-$tag"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  ip netns del "$nsa" 2>/dev/null || true
  ip netns del "$nsb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

ip netns add "$nsa"; ip netns add "$nsb"
ip -n "$nsa" link set lo up; ip -n "$nsb" link set lo up
ip link add "vba$tag" netns "$nsa" type veth peer name "vbb$tag" netns "$nsb"
ip -n "$nsa" addr add 10.84.0.1/24 dev "vba$tag"; ip -n "$nsb" addr add 10.84.0.2/24 dev "vbb$tag"
ip -n "$nsa" link set "vba$tag" up; ip -n "$nsb" link set "vbb$tag" up

echo "preparing files in $work"
mkdir -p "$work/src/small"
head -c $((big_gib * 1024 * 1024 * 1024)) /dev/urandom > "$work/src/big.bin" 2>/dev/null ||
  openssl rand -out "$work/src/big.bin" $((big_gib * 1024 * 1024 * 1024))
head -c $((1024 * 1024 * 1024)) "$work/src/big.bin" > "$work/src/one-gib.bin"
for i in $(seq 1 "$small_count"); do
  d="$work/src/small/d$((i % 100))"; mkdir -p "$d"
  head -c 16384 /dev/urandom > "$d/f$i.bin"
done

env_for() { # home
  echo "XDG_CONFIG_HOME=$1/config XDG_DATA_HOME=$1/data XDG_RUNTIME_DIR=$1/data QT_QPA_PLATFORM=offscreen"
}
mkdir -p "$work/a/data" "$work/b/data"

# Receiver B, kept running; its peak RSS is read from /proc when the runs are done.
ip netns exec "$nsb" env $(env_for "$work/b") "$peer" > "$work/b.log" 2>&1 &
pidb=$!; pids+=("$pidb")
for _ in $(seq 1 100); do grep -q "PEER ready" "$work/b.log" && break; sleep 0.1; done
grep -q "PEER ready" "$work/b.log" || { cat "$work/b.log"; exit 1; }
recv_pid=$(pgrep -P "$pidb" -f parcelo-test-peer || echo "$pidb")

run_a() { # label, args...
  local label=$1; shift
  local start end
  start=$(date +%s.%N)
  ip netns exec "$nsa" env $(env_for "$work/a") /usr/bin/time -f "%M" -o "$work/a-$label.rss" \
    "$peer" "$@" --exit > "$work/a-$label.log" 2>&1
  end=$(date +%s.%N)
  grep -q "PEER send-done\|PEER paired" "$work/a-$label.log" || { tail -20 "$work/a-$label.log"; exit 1; }
  echo "$start $end"
}

run_a pair --pair 10.84.0.2:41284 > /dev/null
mib() { echo "scale=1; $1 / 1048576" | bc; }
rate() { echo "scale=1; $1 / 1048576 / ($3 - $2)" | bc; }

big_bytes=$(stat -c %s "$work/src/big.bin")
read -r s e < <(run_a big --send 10.84.0.2:41284 --file "$work/src/big.bin")
parcelo_big=$(rate "$big_bytes" "$s" "$e")
cmp -s "$work/src/big.bin" "$work/b/data/Parcelo/big.bin" || { echo "received 4 GiB file differs"; exit 1; }
rss_a_big=$(cat "$work/a-big.rss")
rm -f "$work/b/data/Parcelo/big.bin"

read -r s e < <(run_a onegib --send 10.84.0.2:41284 --file "$work/src/one-gib.bin")
rss_a_one=$(cat "$work/a-onegib.rss")
rm -f "$work/b/data/Parcelo/one-gib.bin"

read -r s e < <(run_a small --send 10.84.0.2:41284 --dir "$work/src/small")
small_fps=$(echo "scale=1; $small_count / ($e - $s)" | bc)
received=$(find "$work/b/data/Parcelo" -name 'f*.bin' | wc -l)
rss_b=$(awk '/VmHWM/ {print $2}' "/proc/$recv_pid/status")

# Reference: nginx (WebDAV PUT writes the body to disk) and curl, TLS 1.3, same cipher.
mkdir -p "$work/nginx/root" "$work/nginx/tmp" "$work/nginx/logs"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/nginx/key.pem" -out "$work/nginx/cert.pem" \
  -days 1 -subj /CN=bench 2>/dev/null
cat > "$work/nginx/nginx.conf" <<CONF
daemon off;
user root;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path $work/nginx/tmp;
  proxy_temp_path $work/nginx/tmp; fastcgi_temp_path $work/nginx/tmp; uwsgi_temp_path $work/nginx/tmp; scgi_temp_path $work/nginx/tmp;
  server {
    listen 10.84.0.2:8443 ssl;
    ssl_certificate $work/nginx/cert.pem;
    ssl_certificate_key $work/nginx/key.pem;
    ssl_protocols TLSv1.3;
    ssl_conf_command Ciphersuites TLS_AES_256_GCM_SHA384;
    client_max_body_size 0;
    root $work/nginx/root;
    location / { dav_methods PUT; create_full_put_path on; }
  }
}
CONF
ip netns exec "$nsb" nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" &
pids+=("$!")
sleep 1
s=$(date +%s.%N)
ip netns exec "$nsa" curl -sk --tlsv1.3 --tls13-ciphers TLS_AES_256_GCM_SHA384 -T "$work/src/big.bin" \
  -o /dev/null -w '%{http_code}\n' https://10.84.0.2:8443/big.bin > "$work/curl.status"
e=$(date +%s.%N)
ref_big=$(rate "$big_bytes" "$s" "$e")
grep -q '^20' "$work/curl.status" || { echo "reference upload failed: $(cat "$work/curl.status")"; exit 1; }

cipher=$(grep -o 'TLS_AES_[0-9A-Z_]*' "$work/b.log" | head -1 || true)
echo "(a) ${big_gib} GiB file:        Parcelo $parcelo_big MiB/s, reference curl+nginx $ref_big MiB/s, ratio $(echo "scale=3; $parcelo_big / $ref_big" | bc)"
echo "(b) $small_count x 16 KiB files: $small_fps files/s ($received received)"
echo "peak RSS sender:   ${rss_a_big} KiB (4 GiB run), ${rss_a_one} KiB (1 GiB run)"
echo "peak RSS receiver: ${rss_b} KiB (whole run)"
echo "targets: ratio >= 0.9; RSS < 153600 KiB each side"
