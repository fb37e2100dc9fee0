#!/usr/bin/env bash
# Waits, at most KESTO_BENCH_SETTLE_S seconds (180), until the machine's CPUs
# are quiet: under KESTO_BENCH_QUIET_PCT percent busy (25) over two 5 s
# looks in a row, as after the build of make bench its compilers have gone
# and the files they wrote are on disk (waiting for the disk counts as
# busy). Prints the load it ends with, which the figures were then measured
# under; never fails, a busy machine is measured all the same and the
# figures say so.
limit=${KESTO_BENCH_SETTLE_S:-180}
quiet=${KESTO_BENCH_QUIET_PCT:-25}

# Busy percent of all CPUs over the next 5 s, from /proc/stat.
busy() {
  local a b
  read -r _ a1 a2 a3 a4 a5 a6 a7 a8 _ </proc/stat
  sleep 5
  read -r _ b1 b2 b3 b4 b5 b6 b7 b8 _ </proc/stat
  a=$((a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8))
  b=$((b1 + b2 + b3 + b4 + b5 + b6 + b7 + b8))
  local idle=$((b4 - a4))
  local total=$((b - a))
  [ "$total" -gt 0 ] || total=1
  echo $((100 * (total - idle) / total))
}

start=$SECONDS
# The build's output still in memory would be written out under the
# benchmarks.
sync
calm=0
while :; do
  pct=$(busy)
  if [ "$pct" -lt "$quiet" ]; then
    calm=$((calm + 1))
  else
    calm=0
  fi
  if [ "$calm" -ge 2 ]; then
    state="settled"
    break
  fi
  if [ $((SECONDS - start)) -ge "$limit" ]; then
    state="not settled within ${limit} s"
    break
  fi
done
read -r one five fifteen _ </proc/loadavg
echo "bench: machine $state after $((SECONDS - start)) s: CPUs ${pct}% busy over 5 s, load average $one $five $fifteen ($(nproc) CPUs)"
mkdir -p "${1:-.}"
printf '{"cpu_busy_pct":%s,"loadavg":[%s,%s,%s],"cpus":%s,"settled":%s,"waited_s":%s}\n' \
  "$pct" "$one" "$five" "$fifteen" "$(nproc)" "$([ "$state" = settled ] && echo true || echo false)" \
  "$((SECONDS - start))" >"${1:-.}/machine-load.json"
