#!/bin/bash
# Whole runs of regrid2x on a realistic sample state, beside the floor of the
# job: bench/movebytes, one process that moves the same bytes by the same
# rules (the three coarse files read in 1 MiB reads, 37,794,816 bytes written
# into three files in 1 MiB writes, each existing file cut right after its
# first block) and computes nothing.  All run pinned to the same one core,
# after a warm-up: regrid2x and the floor interleaved; then regrid2x-check
# interleaved with regrid2x (plain, with --png, with --netcdf and with
# --netcdf --netcdf-format 4), regrid2x-export of the coarse state and of
# ten states into one file, and
# regrid2x-diff of the fine state against a
# copy of it, plain and with --netcdf; then, for comparison, the older floor
# of cat and head.
# Prints the median wall times, their ratios and the peak resident memory.
# The ratio to the floor is the median of the ratios of the runs taken side
# by side, so that a drift of the machine's speed between pairs leaves it be.
#   bench/wholerun.sh [build folder, default build] [runs, default 15] [core, default 1]
# WHOLERUN_VERBOSE=1 prints the times of every pair on standard error.
# Expects a Release build (cmake --workflow --preset test, or --preset demo).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-15}
core=${3:-1}
tool=$build/regrid2x
check=$build/regrid2x-check
diff=$build/regrid2x-diff
export_tool=$build/regrid2x-export
movebytes=$build/bench/movebytes
for exe in "$tool" "$check" "$diff" "$export_tool" "$build/regrid2x-makestate" "$movebytes"; do
  [ -x "$exe" ] || { echo "build $build first (missing $exe)" >&2; exit 2; }
done
taskset -c "$core" true 2>/dev/null || { echo "cannot pin to core $core" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/regrid2x-wholerun-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/regrid2x-makestate" 1 2 3
printf '1\n2\n3\n' > answers

# Wall time of a command in microseconds, from bash's own clock: no process
# is started to read it.
elapsed_us() {
  local t0=$EPOCHREALTIME
  "$@"
  local t1=$EPOCHREALTIME
  echo $(( (${t1/./} - ${t0/./}) ))
}
run_tool() { taskset -c "$core" "$tool" < answers > /dev/null; }
run_floor() { taskset -c "$core" "$movebytes" f123 u123 w123 floor_f floor_u floor_w; }
run_cat_head() {
  cat f123 u123 w123 > /dev/null
  head -c 18874368 /dev/zero > old_f
  head -c 9446400 /dev/zero > old_u
  head -c 9474048 /dev/zero > old_w
}
run_check() { taskset -c "$core" "$check" 1 2 3 > /dev/null; }
run_picture() { taskset -c "$core" "$check" --png state.png 1 2 3 > /dev/null; }
run_netcdf() { taskset -c "$core" "$check" --netcdf state.nc 1 2 3 > /dev/null; }
run_export() { taskset -c "$core" "$export_tool" saved.nc 1 2 3; }
# Ten saves of a run, 1 0 0 ... 1 0 9, made once, exported into one file.
ten_states=()
run_export_ten() { taskset -c "$core" "$export_tool" ten.nc "${ten_states[@]}"; }
run_netcdf4() { taskset -c "$core" "$check" --netcdf state4.nc --netcdf-format 4 1 2 3 > /dev/null; }
# Two fine states: the regrid's, and a copy of it in copy/.
run_diff() { taskset -c "$core" "$diff" f123hr copy/f123hr > /dev/null; }
run_diff_netcdf() { taskset -c "$core" "$diff" --netcdf diff.nc f123hr copy/f123hr > /dev/null; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
median_ms() { printf '%s\n' "$@" | median | awk '{ printf "%.1f", $1 / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t) ? "met" : "MISSED" }'; }

# Warm-up: the inputs in the page cache, every output in place, so that each
# timed run replaces files of its own size; nothing of the set-up left to be
# written back while the runs are timed; and the core busy for a few seconds
# first (WHOLERUN_WARMUP_S, default 3), as a processor that was idle can take
# that long to reach its usual speed (seen on virtual machines: the first
# runs after a pause up to 1.5 times slower), which would slow the compute
# of regrid2x more than the copies of the floor.
sync
warmup_us=$(( ${WHOLERUN_WARMUP_S:-3} * 1000000 ))
warm_from=${EPOCHREALTIME/./}
for ((r = 0; r < 2 || ${EPOCHREALTIME/./} - warm_from < warmup_us; ++r)); do run_tool; run_floor; done
# regrid2x and the floor side by side, and nothing else in between: the
# commands timed after them write files of their own, and cat and head's
# truncating writes start a write-back that would slow whatever runs next.
tool_us=(); floor_us=()
for ((r = 0; r < runs; ++r)); do  # interleaved, so that drift hits both alike
  tool_us+=("$(elapsed_us run_tool)")
  floor_us+=("$(elapsed_us run_floor)")
done
# regrid2x-check beside regrid2x, interleaved in the same way.
mkdir copy && cp f123hr u123hr w123hr copy/
for d in 0 1 2 3 4 5 6 7 8 9; do "$build/regrid2x-makestate" 1 0 "$d"; ten_states+=(1 0 "$d"); done
run_check; run_picture; run_netcdf; run_netcdf4; run_export; run_export_ten; run_diff; run_diff_netcdf
again_us=(); check_us=(); picture_us=(); netcdf_us=(); netcdf4_us=(); export_us=(); export_ten_us=()
for ((r = 0; r < runs; ++r)); do
  again_us+=("$(elapsed_us run_tool)")
  check_us+=("$(elapsed_us run_check)")
  picture_us+=("$(elapsed_us run_picture)")
  netcdf_us+=("$(elapsed_us run_netcdf)")
  netcdf4_us+=("$(elapsed_us run_netcdf4)")
  export_us+=("$(elapsed_us run_export)")
  export_ten_us+=("$(elapsed_us run_export_ten)")
done
# The diff and the diff with --netcdf side by side, after the round's files
# are written back, so that their write-back does not slow the file's sync.
sync
diff_us=(); diff_netcdf_us=()
for ((r = 0; r < runs; ++r)); do
  diff_us+=("$(elapsed_us run_diff)")
  diff_netcdf_us+=("$(elapsed_us run_diff_netcdf)")
done
# The older floor last, for comparison.
run_cat_head
cat_head_us=()
for ((r = 0; r < runs; ++r)); do cat_head_us+=("$(elapsed_us run_cat_head)"); done
[ -n "${WHOLERUN_VERBOSE:-}" ] && for ((r = 0; r < runs; ++r)); do echo "pair $r: ${tool_us[r]} ${floor_us[r]}" >&2; done
tool_ms=$(median_ms "${tool_us[@]}")
floor_ms=$(median_ms "${floor_us[@]}")
cat_head_ms=$(median_ms "${cat_head_us[@]}")
check_ms=$(median_ms "${check_us[@]}")
picture_ms=$(median_ms "${picture_us[@]}")
floor_ratio=$(for ((r = 0; r < runs; ++r)); do ratio "${tool_us[r]}" "${floor_us[r]}"; echo; done | median | awk '{ printf "%.2f", $1 }')
cat_head_ratio=$(ratio "$tool_ms" "$cat_head_ms")
again_ms=$(median_ms "${again_us[@]}")
check_ratio=$(ratio "$check_ms" "$again_ms")
netcdf_ms=$(median_ms "${netcdf_us[@]}")
# The NetCDF copy's cost beside the plain check of the same round.
netcdf_s=$(for ((r = 0; r < runs; ++r)); do echo $(( netcdf_us[r] - check_us[r] )); done | median | awk '{ printf "%.3f", $1 / 1e6 }')
# netCDF-4's copy beside netCDF-3's, each as it adds to the plain check of
# its round; and what the diff's NetCDF file adds to the plain diff.
netcdf4_ratio=$(for ((r = 0; r < runs; ++r)); do ratio $(( netcdf4_us[r] - check_us[r] )) $(( netcdf_us[r] - check_us[r] )); echo; done | median | awk '{ printf "%.2f", $1 }')
# The whole export of the coarse state beside what the copy adds to the
# check of its round.
export_ratio=$(for ((r = 0; r < runs; ++r)); do ratio "${export_us[r]}" $(( netcdf_us[r] - check_us[r] )); echo; done | median | awk '{ printf "%.2f", $1 }')
# Ten states in one file beside ten times one, round by round.
export_ten_ratio=$(for ((r = 0; r < runs; ++r)); do ratio "${export_ten_us[r]}" $(( 10 * export_us[r] )); echo; done | median | awk '{ printf "%.2f", $1 }')
diff_ms=$(median_ms "${diff_us[@]}")
diff_netcdf_s=$(for ((r = 0; r < runs; ++r)); do echo $(( diff_netcdf_us[r] - diff_us[r] )); done | median | awk '{ printf "%.3f", $1 / 1e6 }')
drawing_s=$(awk -v a="$picture_ms" -v b="$check_ms" 'BEGIN { printf "%.2f", (a - b) / 1000 }')
peak_mib() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null < answers | tail -n 1 | awk '{ printf "%.1f", $1 / 1024 }'; }
rss_mib=$(peak_mib taskset -c "$core" "$tool")
check_mib=$(peak_mib taskset -c "$core" "$check" 1 2 3)
netcdf_mib=$(peak_mib taskset -c "$core" "$check" --netcdf state.nc 1 2 3)
netcdf_added_mib=$(awk -v a="$netcdf_mib" -v b="$check_mib" 'BEGIN { printf "%.1f", a - b }')

printf 'runs                      %d (after a warm-up), medians; all on core %s\n' "$runs" "$core"
printf 'regrid2x                  %8.1f ms\n' "$tool_ms"
printf 'floor (movebytes)         %8.1f ms\n' "$floor_ms"
printf 'regrid2x / floor          %8.2f x   (median of the pairs; target <= 3.00 x)  %s\n' "$floor_ratio" "$(verdict "$floor_ratio" 3.00)"
printf 'peak resident memory      %8.1f MiB (target <= 19.7 MiB)  %s\n' "$rss_mib" "$(verdict "$rss_mib" 19.7)"
printf 'old floor (cat + head)    %8.1f ms  regrid2x / old floor %.2f x (for comparison)\n' "$cat_head_ms" "$cat_head_ratio"
printf 'regrid2x-check            %8.1f ms\n' "$check_ms"
printf 'check / regrid2x          %8.2f x   (target <= 2.20 x)  %s\n' "$check_ratio" "$(verdict "$check_ratio" 2.20)"
printf 'check peak memory         %8.1f MiB (target <= 48 MiB)  %s\n' "$check_mib" "$(verdict "$check_mib" 48)"
printf 'check --png               %8.1f ms\n' "$picture_ms"
printf 'drawing adds              %8.2f s   (target <= 0.50 s)  %s\n' "$drawing_s" "$(verdict "$drawing_s" 0.50)"
printf 'picture                   %8.1f MB  (target < 4 MB)\n' "$(awk -v b="$(stat -c %s state.png)" 'BEGIN { printf "%.1f", b / 1e6 }')"
printf 'check --netcdf            %8.1f ms\n' "$netcdf_ms"
printf 'the NetCDF copy adds      %8.3f s   (median of the rounds; target <= 0.20 s)  %s\n' "$netcdf_s" "$(verdict "$netcdf_s" 0.20)"
printf 'and peak memory           %8.1f MiB (%.1f MiB in all; target <= 40 MiB more)  %s\n' "$netcdf_added_mib" "$netcdf_mib" "$(verdict "$netcdf_added_mib" 40)"
printf 'NetCDF copy               %8.1f MB\n' "$(awk -v b="$(stat -c %s state.nc)" 'BEGIN { printf "%.1f", b / 1e6 }')"
printf 'netCDF-4 copy / netCDF-3  %8.2f x   (what each adds, median of the rounds; target <= 2.00 x)  %s\n' "$netcdf4_ratio" "$(verdict "$netcdf4_ratio" 2.00)"
printf 'netCDF-4 copy             %8.1f MB\n' "$(awk -v b="$(stat -c %s state4.nc)" 'BEGIN { printf "%.1f", b / 1e6 }')"
printf 'regrid2x-export, coarse   %8.1f ms\n' "$(median_ms "${export_us[@]}")"
printf 'export / what the copy adds %5.2f x   (median of the rounds; target <= 1.00 x)  %s\n' "$export_ratio" "$(verdict "$export_ratio" 1.00)"
printf 'export of ten states      %8.2f x   ten times one (median of the rounds; target <= 1.00 x)  %s\n' "$export_ten_ratio" "$(verdict "$export_ten_ratio" 1.00)"
printf 'regrid2x-diff, fine       %8.1f ms\n' "$diff_ms"
printf 'diff --netcdf adds        %8.3f s   (median of the rounds; target <= 0.30 s)  %s\n' "$diff_netcdf_s" "$(verdict "$diff_netcdf_s" 0.30)"
