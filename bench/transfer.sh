#!/usr/bin/env bash
# Transfer speed of Parcelo against a reference, between two network namespaces joined by
# veth. Each case runs Parcelo and its reference interleaved (Parcelo, reference, Parcelo,
# reference by default), with `sync` before every run:
#   (a) one 4 GiB file to disk;            reference: curl PUT to nginx (WebDAV), same TLS
#   (b) one 4 GiB file, both ends on tmpfs; reference: the same on tmpfs
#   (c) 10,000 files of 16 KiB to disk;    reference: curl making the same 10,000 PUTs over
#       one kept-alive connection to nginx
#   (c1k) the same with 1,000 files, to show that the cost per file does not grow
#   (d) the peak RSS of both sides, in every case
#   (e) sessions of 1,000, 10,000 and 50,000 files of a few bytes, Parcelo alone: the time
#       of the pre-upload step on each side, the peak RSS of each side and what the count
#       costs: RSS per file of each side (above a one-file session's peak) and the receiver's
#       CPU per file; from 50,000 files on, a pre-upload step of 1 s or more or a peak RSS of
#       150 MiB or more on either side prints a MISSED line and fails the bench
# Both sides are timed alike, by wall time from the start of the sending process (the
# Parcelo peer or curl, each launched the same way) to the last file stored on the
# receiver: the newest change time of the files in its folder (a file's change time moves
# with its last write and with the rename to its final name, on both sides). Each round
# starts as the first: the receiver (Parcelo's peer or nginx) is started anew with an empty
# folder and, for Parcelo, no receive history, so that no name is received a second time.
# Both senders run at their quiet default (curl -sS, the peer without -v); the TLS version
# and cipher of both come from one untimed verbose request each. Prints MiB/s or files/s,
# CPU seconds per GiB of each side, peak RSS, the negotiated TLS version and cipher of both,
# and the ratio to the reference (median of the runs of each).
# Any run that fails (a Parcelo session that does not finish, a file that differs or is
# missing, a reference upload that fails) ends the bench with exit code 1 and the sender's
# error on stderr; so does a ratio below 1.2 in case (a) or (b), or below 1.0 in case (c),
# after the summary.
#
# Usage (scripts/bench runs it inside `unshare --net`): bench/transfer.sh BUILD_DIR
# Environment: PARCELO_BENCH_MIB (4096, the big file), PARCELO_BENCH_FILES (10000), PARCELO_BENCH_ROUNDS (2),
#              PARCELO_BENCH_CASES ("a b c c1k e"), PARCELO_BENCH_MANY ("1000 10000 50000", case e),
#              PARCELO_BENCH_TMPFS_MIB (size of the tmpfs),
#              PARCELO_BENCH_PERF=DIR: record both Parcelo sides with `perf record` into DIR
#              (then: perf report -i DIR/receiver.data --no-children --sort dso,symbol; the
#              receiver's file is that of its last start, the one before is receiver.data.old);
#              PARCELO_BENCH_PERF_ARGS: more options for it (e.g. "--call-graph dwarf -F 2000");
#              PARCELO_BENCH_STRACE=DIR: count both Parcelo sides' system calls with `strace -f -c`
#              into DIR/<side>.txt instead (its own cost slows them: figures of that run are
#              not comparable, and its ratios are not judged).
set -euo pipefail
build=${1:?build dir}
peer="$build/parcelo-test-peer"
[ -x "$peer" ] || { echo "missing $peer"; exit 1; }
command -v nginx >/dev/null || { echo "nginx is missing (scripts/bootstrap installs it)"; exit 1; }
big_mib=${PARCELO_BENCH_MIB:-4096}
small_count=${PARCELO_BENCH_FILES:-10000}
rounds=${PARCELO_BENCH_ROUNDS:-2}
cases=${PARCELO_BENCH_CASES:-a b c c1k e}
many_counts=${PARCELO_BENCH_MANY:-1000 10000 50000}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d /tmp/parcelo-bench-XXXXXX)
tag=$$
nsa="pcbench-a-$tag" nsb="pcbench-b-$tag"
ipa=10.84.0.1 ipb=10.84.0.2
pids=()
tmpfs_dir=
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  ip netns del "$nsa" 2>/dev/null || true
  ip netns del "$nsb" 2>/dev/null || true
  [ -n "$tmpfs_dir" ] && umount "$tmpfs_dir" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A process that has ended is taken off the list, so that the cleanup never signals a
# number that another process may have by then.
forget_pid() { # pid
  local kept=() p
  for p in "${pids[@]}"; do [ "$p" = "$1" ] || kept+=("$p"); done
  pids=("${kept[@]}")
}
# Loud on stderr, also from inside $(...), and the bench ends with exit code 1.
fail() {
  echo "BENCH FAILED: $*" >&2
  exit 1
}

ip netns add "$nsa"; ip netns add "$nsb"
ip -n "$nsa" link set lo up; ip -n "$nsb" link set lo up
ip link add "vba$tag" netns "$nsa" type veth peer name "vbb$tag" netns "$nsb"
ip -n "$nsa" addr add $ipa/24 dev "vba$tag"; ip -n "$nsb" addr add $ipb/24 dev "vbb$tag"
ip -n "$nsa" link set "vba$tag" up; ip -n "$nsb" link set "vbb$tag" up

has_case() { [[ " $cases " == *" $1 "* ]]; }
big_bytes=$((big_mib * 1024 * 1024))

echo "preparing files in $work"
mkdir -p "$work/src"
if has_case a; then
  head -c "$big_bytes" /dev/urandom > "$work/src/big.bin"
fi
if has_case c; then python3 "$here/makefiles.py" "$work/src/small" "$small_count" 16384; fi
# Names of their own: a name received again replaces its older Inbox entry, which is a
# different (slower) path than a new name.
if has_case c1k; then python3 "$here/makefiles.py" "$work/src/small1k" 1000 16384 k; fi
if has_case e; then
  # One file first: the session that the others' memory per file is measured against.
  for n in 1 $many_counts; do python3 "$here/makefiles.py" "$work/src/many$n" "$n" 8 "m$n-"; done
fi
if has_case b; then
  tmpfs_dir="$work/tmpfs"
  mkdir -p "$tmpfs_dir"
  mount -t tmpfs -o size="${PARCELO_BENCH_TMPFS_MIB:-$((big_mib * 2 + 1024))}m" tmpfs "$tmpfs_dir"
  mkdir -p "$tmpfs_dir/src"
  if [ -f "$work/src/big.bin" ]; then cp "$work/src/big.bin" "$tmpfs_dir/src/big.bin"
  else head -c "$big_bytes" /dev/urandom > "$tmpfs_dir/src/big.bin"; fi
fi

# ---- helpers ---------------------------------------------------------------------------
env_for() { # home data-dir
  echo "XDG_CONFIG_HOME=$1/config XDG_DATA_HOME=$2 XDG_RUNTIME_DIR=$1/run QT_QPA_PLATFORM=offscreen"
}
mkdir -p "$work/a/run" "$work/b/run" "$work/a/data" "$work/b/data"
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
ticks=$(getconf CLK_TCK)
reset_peak() { echo 5 > "/proc/$1/clear_refs" 2>/dev/null || true; }
peak_kib() { awk '/VmHWM/ {print $2}' "/proc/$1/status"; }
calc() { python3 -c "print($1)"; }
median() { python3 -c "import statistics,sys; print(statistics.median(float(x) for x in sys.argv[1:]))" "$@"; }

perf_dir=${PARCELO_BENCH_PERF:-}
perf_args=${PARCELO_BENCH_PERF_ARGS:-}
strace_dir=${PARCELO_BENCH_STRACE:-}
profiled() { # name command... (runs the command under perf record when asked to)
  local name=$1; shift
  if [ -n "$perf_dir" ]; then mkdir -p "$perf_dir"; exec perf record -q $perf_args -o "$perf_dir/$name.data" -- "$@"; fi
  if [ -n "$strace_dir" ]; then mkdir -p "$strace_dir"; exec strace -f -c -o "$strace_dir/$name.txt" -- "$@"; fi
  exec "$@"
}
recv_pid=
recv_launched=
recv_log=
recv_starts=0
start_receiver() { # data-dir
  # A log of its own per start: an earlier one already says "PEER ready".
  recv_starts=$((recv_starts + 1))
  recv_log="$work/b$recv_starts.log"
  ip netns exec "$nsb" env $(env_for "$work/b" "$1") bash -c "$(declare -f profiled); perf_dir='$perf_dir'; perf_args='$perf_args'; strace_dir='$strace_dir'; profiled receiver '$peer'" \
    > "$recv_log" 2>&1 &
  local launched=$!
  recv_launched=$launched
  pids+=("$launched")
  # The log is created by the background job: until it exists there is nothing to read.
  for _ in $(seq 1 100); do [ -f "$recv_log" ] && grep -q "PEER ready" "$recv_log" && break; sleep 0.1; done
  [ -f "$recv_log" ] && grep -q "PEER ready" "$recv_log" || { cat "$recv_log" >&2 2>/dev/null; fail "the receiver did not start"; }
  # ip netns exec, env and bash exec one another, so the process started here is the peer
  # itself; under perf or strace it is that tool, whose only child is the peer.
  recv_pid=$launched
  [ -n "$perf_dir$strace_dir" ] && recv_pid=$(pgrep -P "$launched" | head -1)
  [ "$(readlink -f "/proc/$recv_pid/exe" 2>/dev/null)" = "$(readlink -f "$peer")" ] ||
    fail "the receiver's process ($recv_pid) is not $peer"
}
stop_receiver() { # under perf, perf itself is told, so that it writes its data
  [ -n "$recv_launched" ] || return 0
  # Under perf or strace the process launched is that tool, the peer's parent.
  local target=$recv_launched i
  [ -n "$strace_dir" ] && target=$recv_pid
  kill -TERM "$target" 2>/dev/null || true # background jobs of a script ignore SIGINT
  for i in $(seq 1 100); do kill -0 "$recv_launched" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$recv_launched" 2>/dev/null && { kill -KILL "$recv_launched" "$recv_pid" 2>/dev/null || true; }
  wait "$recv_launched" 2>/dev/null || true
  forget_pid "$recv_launched"
  recv_launched=
}

# Starts each round as the first: a receiver process of its own with an empty folder and no
# receive history (a name received again would replace its older Inbox entry, a path that
# the first round does not take).
fresh_receiver() { # data-dir
  local prefs="$work/b/config/Parcelo/preferences.json"
  stop_receiver
  if [ -f "$prefs" ]; then
    python3 - "$prefs" <<'PY'
import json, sys
prefs = json.load(open(sys.argv[1]))
prefs.pop("files", None)
json.dump(prefs, open(sys.argv[1], "w"))
PY
  fi
  rm -rf "$1/Parcelo"
  start_receiver "$1"
}

# The wall clock (seconds) when the last file in a folder was stored: the newest change
# time of its files. Fails when the folder holds no file.
stored_at() { # folder
  python3 - "$1" <<'PY'
import os, sys
def walk(path):
    with os.scandir(path) as it:
        for e in it:
            if e.is_dir(follow_symlinks=False):
                yield from walk(e.path)
            elif e.is_file(follow_symlinks=False):
                yield e.stat(follow_symlinks=False).st_ctime_ns
newest = max(walk(sys.argv[1]), default=None)
if newest is None:
    sys.exit("no stored file in " + sys.argv[1])
print(f"{newest / 1e9:.6f}")
PY
}

# Seconds from the sender's start to the last file stored.
elapsed() { # start folder
  local end; end=$(stored_at "$2") || return 1
  python3 -c "import sys; s, e = map(float, sys.argv[1:]); sys.exit('stored before the start') if e < s else print(f'{e - s:.3f}')" "$1" "$end"
}

# One Parcelo send (to a receiver just started by fresh_receiver). Prints: seconds
# sender-cpu-s receiver-cpu-s sender-peak-kib receiver-peak-kib
parcelo_run() { # label receiver-data-dir send-args...
  local label=$1 data=$2; shift 2
  sync
  local r0; r0=$(cpu_ticks "$recv_pid"); reset_peak "$recv_pid"
  local wrapper=()
  [ -n "$perf_dir$strace_dir" ] &&
    wrapper=(bash -c "$(declare -f profiled); perf_dir='$perf_dir'; perf_args='$perf_args'; strace_dir='$strace_dir'; profiled 'sender-$label' \"\$@\"" _)
  # The clock starts before the launch, as for curl below: the same ip netns exec, env and
  # time in front of each.
  local t0=$EPOCHREALTIME
  ip netns exec "$nsa" env $(env_for "$work/a" "$work/a/data") /usr/bin/time -f "%U %S %M" \
    -o "$work/a-$label.time" "${wrapper[@]}" "$peer" --send $ipb:41284 "$@" --exit \
    > "$work/a-$label.log" 2>&1
  local r1; r1=$(cpu_ticks "$recv_pid")
  if ! grep -q "PEER send-done" "$work/a-$label.log" ||
    ! grep -q "\[STATS\] send finished with" "$work/a-$label.log"; then
    {
      echo "== sender ($work/a-$label.log), its errors and last lines:"
      grep -a "Error\|error\|STATS\|Failed\|notice" "$work/a-$label.log" | tail -10
      tail -5 "$work/a-$label.log"
      echo "== receiver ($recv_log), last lines:"
      tail -10 "$recv_log"
    } >&2
    fail "Parcelo run $label did not finish its session"
  fi
  local secs; secs=$(elapsed "$t0" "$data/Parcelo") || fail "no timing in run $label"
  read -r u s m < "$work/a-$label.time"
  echo "$secs $(calc "$u + $s") $(calc "($r1 - $r0) / $ticks") $m $(peak_kib "$recv_pid")"
}

# One curl run (against an nginx just started by restart_nginx). Prints the same five figures.
reference_run() { # label nginx-root curl-args...
  local label=$1 root=$2; shift 2
  sync
  local w0; w0=$(cpu_ticks "$nginx_worker"); reset_peak "$nginx_worker"
  local t0=$EPOCHREALTIME
  ip netns exec "$nsa" env /usr/bin/time -f "%U %S %M" -o "$work/curl-$label.time" \
    curl -sSk --tlsv1.3 "$@" > "$work/curl-$label.out" 2> "$work/curl-$label.err" ||
    fail "reference run $label: curl failed: $(head -3 "$work/curl-$label.err")"
  local w1; w1=$(cpu_ticks "$nginx_worker")
  local bad; bad=$(awk '$1 !~ /^20[14]$/' "$work/curl-$label.out" | head -3)
  if [ -n "$bad" ] || [ ! -s "$work/curl-$label.out" ]; then
    fail "reference upload failed: $bad $(head -3 "$work/curl-$label.err")"
  fi
  local secs; secs=$(elapsed "$t0" "$root") || fail "no timing in reference run $label"
  read -r u s m < "$work/curl-$label.time"
  echo "$secs $(calc "$u + $s") $(calc "($w1 - $w0) / $ticks") $m $(peak_kib "$nginx_worker")"
}

# ---- reference server ------------------------------------------------------------------
mkdir -p "$work/nginx/logs" "$work/nginx/disk/root" "$work/nginx/disk/tmp"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/nginx/key.pem" -out "$work/nginx/cert.pem" \
  -days 1 -subj /CN=bench 2>/dev/null
nginx_root_tmpfs=$work/nginx/disk # replaced below when the tmpfs case runs
if [ -n "$tmpfs_dir" ]; then nginx_root_tmpfs=$tmpfs_dir/nginx; mkdir -p "$nginx_root_tmpfs/root" "$nginx_root_tmpfs/tmp"; fi
server_block() { # port dir
  cat <<CONF
  server {
    listen $ipb:$1 ssl;
    ssl_certificate $work/nginx/cert.pem;
    ssl_certificate_key $work/nginx/key.pem;
    ssl_protocols TLSv1.3;
    client_max_body_size 0;
    client_body_temp_path $2/tmp;
    keepalive_requests 100000;
    root $2/root;
    location / { dav_methods PUT; create_full_put_path on; }
  }
CONF
}
cat > "$work/nginx/nginx.conf" <<CONF
daemon off;
user root;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events { worker_connections 64; }
http {
  access_log off;
  proxy_temp_path $work/nginx/disk/tmp; fastcgi_temp_path $work/nginx/disk/tmp;
  uwsgi_temp_path $work/nginx/disk/tmp; scgi_temp_path $work/nginx/disk/tmp;
$(server_block 8443 "$work/nginx/disk")
$(server_block 8444 "$nginx_root_tmpfs")
}
CONF
nginx_master=
nginx_worker=
stop_nginx() {
  [ -n "$nginx_master" ] || return 0
  kill -TERM "$nginx_master" 2>/dev/null || true
  wait "$nginx_master" 2>/dev/null || true
  forget_pid "$nginx_master"
  nginx_master= nginx_worker=
}
# A fresh nginx with empty folders, as the Parcelo receiver is for each of its rounds. Like
# fresh_receiver, called from the bench's own shell, not from inside $(...).
restart_nginx() {
  stop_nginx
  rm -rf "$work/nginx/disk/root"/* "$nginx_root_tmpfs/root"/*
  ip netns exec "$nsb" nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" &
  nginx_master=$!; pids+=("$nginx_master")
  for _ in $(seq 1 50); do
    nginx_worker=$(pgrep -P "$nginx_master" | head -1 || true)
    [ -n "$nginx_worker" ] && break; sleep 0.1
  done
  [ -n "$nginx_worker" ] || { cat "$work/nginx/logs/error.log" >&2; fail "nginx did not start"; }
}
restart_nginx
reference_tls=$(ip netns exec "$nsa" curl -skv --tlsv1.3 -o /dev/null "https://$ipb:8443/" 2>&1 |
  sed -n 's/.*SSL connection using \([^ ]*\) \/ \([^ ]*\).*/\1 \2/p' | head -1)

# ---- pairing -------------------------------------------------------------------------------
start_receiver "$work/b/data"
ip netns exec "$nsa" env $(env_for "$work/a" "$work/a/data") "$peer" --pair $ipb:41284 --exit \
  > "$work/a-pair.log" 2>&1
grep -q "PEER paired" "$work/a-pair.log" || { tail -20 "$work/a-pair.log" >&2; fail "pairing failed"; }

# The TLS version and cipher of an upload, from one untimed verbose send of a small file
# (the timed runs are not verbose, as curl's are not).
tls_of_an_upload() {
  mkdir -p "$work/src/tls"
  echo tls > "$work/src/tls/tls.txt"
  ip netns exec "$nsa" env $(env_for "$work/a" "$work/a/data") "$peer" -v --send $ipb:41284 \
    --file "$work/src/tls/tls.txt" --exit > "$work/a-tls.log" 2>&1 || true
  grep -o 'negotiated TLS[^,]*' "$work/a-tls.log" | head -1 || true
}
parcelo_tls=$(tls_of_an_upload)

# ---- cases ---------------------------------------------------------------------------------
summary=()
report() { # case-name unit amount parcelo-lines reference-lines
  local name=$1 unit=$2 amount=$3 plines=$4 rlines=$5
  # amount: bytes for MiB/s, file count for files/s
  python3 - "$name" "$unit" "$amount" "$plines" "$rlines" "$work/ratios" <<'PY'
import statistics, sys
name, unit, amount = sys.argv[1], sys.argv[2], float(sys.argv[3])
def parse(text):
    return [list(map(float, l.split())) for l in text.strip().splitlines() if l.strip()]
p, r = parse(sys.argv[4]), parse(sys.argv[5])
gib = None
def speed(secs):
    return amount / 1048576 / secs if unit == "MiB/s" else amount / secs
def summarise(runs):
    secs = statistics.median(x[0] for x in runs)
    return dict(speed=speed(secs), runs=[round(speed(x[0]), 1) for x in runs],
                cpu_s=statistics.median(x[1] for x in runs), cpu_r=statistics.median(x[2] for x in runs),
                rss_s=max(x[3] for x in runs), rss_r=max(x[4] for x in runs), secs=secs)
ps, rs = summarise(p), summarise(r)
def per_gib(cpu):
    return cpu / (amount / 2**30) if unit == "MiB/s" else cpu / (amount * 16384 / 2**30)
print(f"({name}) Parcelo   {ps['speed']:8.1f} {unit}  runs {ps['runs']}  CPU s/GiB sender {per_gib(ps['cpu_s']):.2f} receiver {per_gib(ps['cpu_r']):.2f}  peak RSS sender {ps['rss_s']/1024:.0f} MiB receiver {ps['rss_r']/1024:.0f} MiB")
print(f"({name}) reference {rs['speed']:8.1f} {unit}  runs {rs['runs']}  CPU s/GiB curl {per_gib(rs['cpu_s']):.2f} nginx {per_gib(rs['cpu_r']):.2f}  peak RSS curl {rs['rss_s']/1024:.0f} MiB nginx {rs['rss_r']/1024:.0f} MiB")
print(f"({name}) ratio Parcelo/reference {ps['speed']/rs['speed']:.2f}x")
with open(sys.argv[6], "a") as ratios:
    ratios.write(f"{name} {ps['speed']/rs['speed']:.3f}\n")
if unit == "files/s":
    print(f"({name}) per file: Parcelo {ps['secs']/amount*1e6:.0f} us, reference {rs['secs']/amount*1e6:.0f} us;"
          f" CPU per file: sender {ps['cpu_s']/amount*1e3:.2f} ms, receiver {ps['cpu_r']/amount*1e3:.2f} ms,"
          f" curl {rs['cpu_s']/amount*1e3:.2f} ms, nginx {rs['cpu_r']/amount*1e3:.2f} ms")
PY
}

curl_put_args() { # port file url-path
  echo "-T $2 -o /dev/null -w %{http_code}\t%{time_total}\n https://$ipb:$1$3"
}

big_case() { # name port source-dir receiver-data-dir nginx-dir
  local name=$1 port=$2 src=$3 data=$4 ndir=$5 plines= rlines= i
  for i in $(seq 1 "$rounds"); do
    fresh_receiver "$data"
    plines+="$(parcelo_run "$name$i" "$data" --file "$src/big.bin")"$'\n' || exit 1
    cmp -s "$src/big.bin" "$data/Parcelo/big.bin" || fail "($name) received file differs"
    rm -f "$data/Parcelo/big.bin"
    restart_nginx
    # shellcheck disable=SC2046
    rlines+="$(reference_run "$name$i" "$ndir/root" $(curl_put_args "$port" "$src/big.bin" /big.bin))"$'\n' || exit 1
    cmp -s "$src/big.bin" "$ndir/root/big.bin" || fail "($name) reference stored a different file"
    rm -f "$ndir/root/big.bin"
  done
  summary+=("$(report "$name" MiB/s "$big_bytes" "$plines" "$rlines")")
  echo "${summary[-1]}"
}

small_case() { # name source-dir count
  local name=$1 src=$2 count=$3 plines= rlines= i received
  python3 - "$src" "$ipb" "$work/curl-$name.cfg" <<'PY'
import os, sys
src, ip, out = sys.argv[1:]
with open(out, "w") as f:
    for root, _, files in sorted(os.walk(src)):
        for name in sorted(files):
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src)
            f.write(f'url = "https://{ip}:8443/{os.path.basename(src)}/{rel}"\n'
                    f'upload-file = "{path}"\noutput = "/dev/null"\n')
PY
  for i in $(seq 1 "$rounds"); do
    fresh_receiver "$work/b/data"
    plines+="$(parcelo_run "$name$i" "$work/b/data" --dir "$src")"$'\n' || exit 1
    received=$(find "$work/b/data/Parcelo" -type f -name 'f*.bin' | wc -l)
    [ "$received" -eq "$count" ] || fail "($name) received $received of $count files"
    rm -rf "$work/b/data/Parcelo"/*
    restart_nginx
    rlines+="$(reference_run "$name$i" "$work/nginx/disk/root" -K "$work/curl-$name.cfg" -w '%{http_code}\t%{time_total}\n')"$'\n' || exit 1
    received=$(find "$work/nginx/disk/root" -type f | wc -l)
    [ "$received" -eq "$count" ] || fail "($name) reference stored $received of $count files"
    rm -rf "$work/nginx/disk/root"/*
  done
  summary+=("$(report "$name" files/s "$count" "$plines" "$rlines")")
  echo "${summary[-1]}"
}

# Times of the pre-upload step, from both consoles (same machine, same clock). The sender's
# share runs from the start of its session to its first upload, less the receiver's share
# (from the request's arrival to its answer); what lies between the processes (the request
# and the answer on the link) counts as the sender's.
# Prints: sender-s receiver-s
pre_upload_seconds() { # sender-log receiver-log
  python3 - "$1" "$2" <<'PY'
import re, sys, datetime
def when(line):
    m = re.match(r"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)\.(\d{3})(\d{3})? ", line)
    if not m:
        return None
    t = datetime.datetime.strptime(m.group(1), "%Y-%m-%d %H:%M:%S").timestamp()
    return t + int(m.group(2)) / 1e3 + int(m.group(3) or 0) / 1e6
def first(path, text):
    for line in open(path, encoding="utf-8", errors="replace"):
        if text in line and when(line) is not None:
            return when(line)
    sys.exit(f"no line with {text!r} in {path}")
offered = first(sys.argv[1], "[SendService] Session ")
uploading = first(sys.argv[1], "[TCP] Uploading ")
asked = first(sys.argv[2], "[TCP] Received /PRE-UPLOAD")
answered = first(sys.argv[2], "[TCP] Confirming upload")
print(f"{(asked - offered) + (uploading - answered):.3f} {answered - asked:.3f}")
PY
}

# One session of many tiny files (to a receiver just started by fresh_receiver, so that its
# figures are of that session alone). The sender is verbose here: its share of the
# pre-upload step is read from its fine-grained lines; there is no reference to compare with.
# Prints: seconds receiver-cpu-s sender-peak-kib receiver-peak-kib sender-pre-s receiver-pre-s
many_session() { # count
  local n=$1 label="e$1" src="$work/src/many$1"
  sync
  local r0; r0=$(cpu_ticks "$recv_pid"); reset_peak "$recv_pid"
  local t0=$EPOCHREALTIME
  ip netns exec "$nsa" env $(env_for "$work/a" "$work/a/data") /usr/bin/time -f "%M" \
    -o "$work/a-$label.time" "$peer" -v --send $ipb:41284 --dir "$src" --exit \
    > "$work/a-$label.log" 2>&1 || true # judged by its log below
  local r1; r1=$(cpu_ticks "$recv_pid")
  if ! grep -q "\[STATS\] send finished with" "$work/a-$label.log"; then
    { grep -a "Error\|error\|STATS\|Failed\|notice" "$work/a-$label.log" | tail -10
      tail -10 "$recv_log"; } >&2
    fail "Parcelo run $label did not finish its session"
  fi
  local received; received=$(find "$work/b/data/Parcelo" -type f -name "fm$n-*.bin" | wc -l)
  [ "$received" -eq "$n" ] || fail "($label) received $received of $n files"
  local secs; secs=$(elapsed "$t0" "$work/b/data/Parcelo") || fail "($label) no timing"
  rm -rf "$work/b/data/Parcelo"
  local times; times=$(pre_upload_seconds "$work/a-$label.log" "$recv_log") ||
    fail "($label) no pre-upload timing"
  echo "$secs $(calc "($r1 - $r0) / $ticks") $(tail -1 "$work/a-$label.time") $(peak_kib "$recv_pid") $times"
}

# The cost of the count: each session's peak RSS above that of a one-file session, per
# further file, on each side, and the receiver's CPU per file.
many_base=
many_case() { # count
  local n=$1
  if [ -z "$many_base" ]; then
    fresh_receiver "$work/b/data"
    many_base=$(many_session 1) || exit 1
    # shellcheck disable=SC2086
    summary+=("$(python3 - $many_base <<'PY'
import sys
secs, _, sender_kib, receiver_kib, _, _ = map(float, sys.argv[1:7])
print(f"(e) 1 file (the base of the figures per file): whole transfer {secs:.2f} s;"
      f" peak RSS sender {sender_kib / 1024:.0f} MiB, receiver {receiver_kib / 1024:.0f} MiB")
PY
)")
    echo "${summary[-1]}"
  fi
  fresh_receiver "$work/b/data"
  local figures; figures=$(many_session "$n") || exit 1
  summary+=("$(python3 - "$n" $figures $many_base <<'PY'
import sys
n = int(sys.argv[1])
secs, recv_cpu, sender_kib, receiver_kib, sender_s, receiver_s = map(float, sys.argv[2:8])
_, _, base_sender_kib, base_receiver_kib, _, _ = map(float, sys.argv[8:14])
per_file = lambda kib, base: (kib - base) * 1024 / max(n - 1, 1)
print(f"(e) {n} files: pre-upload sender {sender_s * 1e3:.0f} ms ({sender_s / n * 1e6:.1f} us/file),"
      f" receiver {receiver_s * 1e3:.0f} ms ({receiver_s / n * 1e6:.1f} us/file);"
      f" peak RSS sender {sender_kib / 1024:.0f} MiB, receiver {receiver_kib / 1024:.0f} MiB;"
      f" whole transfer {secs:.1f} s ({n / secs:.0f} files/s)")
print(f"(e) {n} files: growth: RSS per file sender {per_file(sender_kib, base_sender_kib):.0f} B,"
      f" receiver {per_file(receiver_kib, base_receiver_kib):.0f} B (above the one-file session);"
      f" receiver CPU per file {recv_cpu / n * 1e3:.3f} ms")
# The targets hold from 50,000 files on: a miss fails the bench.
if n >= 50000:
    missed = [f"{side} {what}" for side, what, bad in (
        ("sender", f"pre-upload {sender_s:.3f} s >= 1 s", sender_s >= 1.0),
        ("receiver", f"pre-upload {receiver_s:.3f} s >= 1 s", receiver_s >= 1.0),
        ("sender", f"peak RSS {sender_kib / 1024:.0f} MiB >= 150 MiB", sender_kib >= 150 * 1024),
        ("receiver", f"peak RSS {receiver_kib / 1024:.0f} MiB >= 150 MiB", receiver_kib >= 150 * 1024),
    ) if bad]
    for m in missed:
        print(f"(e) {n} files: MISSED {m}")
PY
)")
  echo "${summary[-1]}"
  if [[ "${summary[-1]}" == *MISSED* ]]; then many_missed=1; fi
}
many_missed=0

has_case a && big_case a 8443 "$work/src" "$work/b/data" "$work/nginx/disk"
has_case c && small_case c "$work/src/small" "$small_count"
has_case c1k && small_case c1k "$work/src/small1k" 1000
if has_case b; then
  mkdir -p "$tmpfs_dir/bdata"
  big_case b 8444 "$tmpfs_dir/src" "$tmpfs_dir/bdata" "$nginx_root_tmpfs"
fi
has_case e && for n in $many_counts; do many_case "$n"; done

stop_receiver
stop_nginx
echo
echo "== summary (machine load: $(cut -d' ' -f1-3 /proc/loadavg))"
echo "timed alike: from the start of the sending process to the last file stored on the receiver;" \
  "each round with a fresh receiver"
echo "TLS: Parcelo ${parcelo_tls:-not reported}; reference ${reference_tls:-not reported}"
printf '%s\n' "${summary[@]}"
echo "targets: (a) ratio >= 1.2; (b) >= 1.2; (c) >= 1.0 and per file no slower than c1k;" \
  "(d) peak RSS < 150 MiB on both sides; (e) at 50,000 files the pre-upload step < 1 s on each side" \
  "and peak RSS < 150 MiB on both sides"
# The ratios of the cases that ran against their floor: a missed one fails the bench.
missed=$(python3 - "$work/ratios" <<'PY'
import os, sys
floors = {"a": 1.2, "b": 1.2, "c": 1.0}
if os.path.exists(sys.argv[1]):
    for line in open(sys.argv[1]):
        name, ratio = line.split()
        if name in floors and float(ratio) < floors[name]:
            print(f"({name}) ratio {float(ratio):.2f}x is below {floors[name]:.1f}x")
PY
)
if [ "$many_missed" -ne 0 ]; then
  missed="${missed:+$missed; }(e) missed its targets (the MISSED lines above)"
fi
if [ -n "$strace_dir" ]; then
  [ -z "$missed" ] || echo "not judged (slowed by strace): $missed"
else
  [ -z "$missed" ] || fail "target missed: $missed"
fi
