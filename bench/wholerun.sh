#!/bin/bash
# Whole runs of regrid2x on a realistic sample state, beside the I/O floor of
# the job: reading the three coarse files and writing 37,794,816 bytes into
# three files; then regrid2x-check of the same state beside regrid2x.
# Prints the median wall times, their ratios and the peak resident memory.
#   bench/wholerun.sh [build folder, default build] [runs, default 7]
# Expects a Release build (cmake --workflow --preset test, or --preset demo).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-7}
tool=$build/regrid2x
check=$build/regrid2x-check
[ -x "$tool" ] && [ -x "$check" ] && [ -x "$build/makestate" ] || { echo "build $build first" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/regrid2x-wholerun-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/makestate" 1 2 3

now() { date +%s%N; }
run_tool() { printf '1\n2\n3\n' | "$tool" > /dev/null; }
io_floor() {
  cat f123 u123 w123 > /dev/null
  head -c 18874368 /dev/zero > floor_f
  head -c 9446400 /dev/zero > floor_u
  head -c 9474048 /dev/zero > floor_w
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

run_check() { "$check" 1 2 3 > /dev/null; }
run_picture() { "$check" --png state.png 1 2 3 > /dev/null; }

run_tool; io_floor; run_check; run_picture  # warm-up: files in the page cache, outputs in place
tool_ns=(); floor_ns=(); check_ns=(); picture_ns=()
for ((r = 0; r < runs; ++r)); do  # interleaved, so that drift hits all alike
  t0=$(now); run_tool; t1=$(now); io_floor; t2=$(now); run_check; t3=$(now); run_picture; t4=$(now)
  tool_ns+=($((t1 - t0))); floor_ns+=($((t2 - t1))); check_ns+=($((t3 - t2))); picture_ns+=($((t4 - t3)))
done
tool_ms=$(printf '%s\n' "${tool_ns[@]}" | median | awk '{ printf "%.1f", $1 / 1e6 }')
floor_ms=$(printf '%s\n' "${floor_ns[@]}" | median | awk '{ printf "%.1f", $1 / 1e6 }')
check_ms=$(printf '%s\n' "${check_ns[@]}" | median | awk '{ printf "%.1f", $1 / 1e6 }')
ratio=$(awk -v a="$tool_ms" -v b="$floor_ms" 'BEGIN { printf "%.2f", a / b }')
picture_ms=$(printf '%s\n' "${picture_ns[@]}" | median | awk '{ printf "%.1f", $1 / 1e6 }')
drawing_s=$(awk -v a="$picture_ms" -v b="$check_ms" 'BEGIN { printf "%.2f", (a - b) / 1000 }')
check_ratio=$(awk -v a="$check_ms" -v b="$tool_ms" 'BEGIN { printf "%.2f", a / b }')
rss_kib=$(printf '1\n2\n3\n' | /usr/bin/time -f '%M' "$tool" 2>&1 >/dev/null | tail -n 1)
rss_mib=$(awk -v k="$rss_kib" 'BEGIN { printf "%.1f", k / 1024 }')
check_kib=$(/usr/bin/time -f '%M' "$check" 1 2 3 2>&1 >/dev/null | tail -n 1)
check_mib=$(awk -v k="$check_kib" 'BEGIN { printf "%.1f", k / 1024 }')
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t) ? "met" : "MISSED" }'; }
printf 'runs                      %d (after a warm-up), medians\n' "$runs"
printf 'regrid2x                  %8.1f ms\n' "$tool_ms"
printf 'I/O floor (cat + head)    %8.1f ms\n' "$floor_ms"
printf 'ratio                     %8.2f x   (target <= 1.30 x)  %s\n' "$ratio" "$(verdict "$ratio" 1.30)"
printf 'peak resident memory      %8.1f MiB (target <= 24 MiB)  %s\n' "$rss_mib" "$(verdict "$rss_mib" 24)"
printf 'regrid2x-check            %8.1f ms\n' "$check_ms"
printf 'check / regrid2x          %8.2f x   (target <= 2.50 x)  %s\n' "$check_ratio" "$(verdict "$check_ratio" 2.50)"
printf 'check peak memory         %8.1f MiB (target <= 48 MiB)  %s\n' "$check_mib" "$(verdict "$check_mib" 48)"
printf 'check --png               %8.1f ms\n' "$picture_ms"
printf 'drawing adds              %8.2f s   (target <= 0.50 s)  %s\n' "$drawing_s" "$(verdict "$drawing_s" 0.50)"
printf 'picture                   %8.1f MB  (target < 4 MB)\n' "$(awk -v b="$(stat -c %s state.png)" 'BEGIN { printf "%.1f", b / 1e6 }')"
