#!/bin/bash
# The ladder's figures, each a ratio against a baseline measured in the same
# run, in pairs:
#   - regrid2x-refine on one thread against regrid2x, per fine cell, on the
#     rungs from 512 x 128 up to MAX_Z (at most 1.25), both pinned to one
#     core;
#   - regrid2x-refine on 8 threads against one, at 2048 x 512 when MAX_Z
#     reaches 512 (at least 4 times as fast), on 8 cores;
#   - regrid2x-coarsen's time per fine cell read, rung by rung (linear in
#     the cells: the ratios near 1).
#   bench/ladder_bench.sh [build folder, default build] [pairs, default 7] [MAX_Z, default 512]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
pairs=${2:-7}
max_z=${3:-512}
for exe in regrid2x regrid2x-refine regrid2x-coarsen regrid2x-makestate; do
  [ -x "$build/$exe" ] || { echo "build $build first (missing $exe)" >&2; exit 2; }
done
cores=$(taskset -pc $$ | sed 's/.*: //')
last=$(echo "$cores" | tr ',' '\n' | tail -1 | sed 's/.*-//')
one=$last
eight="$((last - 7))-$last"
work=$(mktemp -d "${TMPDIR:-/tmp}/regrid2x-ladder-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

elapsed_us() {
  local t0=$EPOCHREALTIME
  "$@" > /dev/null
  local t1=$EPOCHREALTIME
  echo $(( (${t1/./} - ${t0/./}) ))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The state of each rung in folder zNZ: the sample state at NZ 128, and
# each rung above the one below refined with --exact-text (every value in
# full digits, as the sample holds them), its fine files named as coarse
# ones, a 0 after each W.
mkdir z128 && (cd z128 && "$build/regrid2x-makestate" 1 2 3 > /dev/null)
z=128
while [ "$z" -lt "$max_z" ]; do
  up=$((2 * z))
  mkdir "z$up"
  (cd "z$z" && "$build/regrid2x-refine" --exact-text 1 2 3 "../z$up")
  mv "z$up/f123hr" "z$up/f123"
  mv "z$up/u123hr" "z$up/u123"
  awk '{ print $0 " 0" }' "z$up/w123hr" > "z$up/w123"
  rm "z$up/w123hr"
  z=$up
done

printf 'refine on one thread against regrid2x, per fine cell (pinned to core %s, %s pairs):\n' "$one" "$pairs"
(cd z128 && printf '1\n2\n3\n' > answers)
z=128
while [ "$z" -le "$max_z" ]; do
  refine=() regrid=()
  for ((p = 0; p < pairs; p++)); do
    refine+=("$(cd "z$z" && elapsed_us taskset -c "$one" "$build/regrid2x-refine" --force --threads 1 1 2 3)")
    regrid+=("$(cd z128 && elapsed_us sh -c "taskset -c $one $build/regrid2x < answers")")
  done
  a=$(printf '%s\n' "${refine[@]}" | median)
  b=$(printf '%s\n' "${regrid[@]}" | median)
  cells=$(( (z / 128) * (z / 128) ))
  awk -v a="$a" -v b="$b" -v c="$cells" -v z="$z" \
    'BEGIN { r = a / b / c; printf "  %5d x %-4d %8.1f ms, regrid2x %6.1f ms: %.2f (at most 1.25, %s)\n", 4 * z, z, a / 1000, b / 1000, r, (r <= 1.25) ? "met" : "MISSED" }'
  z=$((2 * z))
done

if [ "$max_z" -ge 512 ] && [ "$last" -ge 7 ]; then
  one_t=() eight_t=()
  for ((p = 0; p < pairs; p++)); do
    one_t+=("$(cd z512 && elapsed_us taskset -c "$eight" "$build/regrid2x-refine" --force --threads 1 1 2 3)")
    eight_t+=("$(cd z512 && elapsed_us taskset -c "$eight" "$build/regrid2x-refine" --force --threads 8 1 2 3)")
  done
  a=$(printf '%s\n' "${one_t[@]}" | median)
  b=$(printf '%s\n' "${eight_t[@]}" | median)
  awk -v a="$a" -v b="$b" -v c="$eight" \
    'BEGIN { r = a / b; printf "refine at 2048 x 512 on cores %s: one thread %.0f ms, 8 threads %.0f ms: %.2f times as fast (at least 4, %s)\n", c, a / 1000, b / 1000, r, (r >= 4) ? "met" : "MISSED" }'
fi

printf 'coarsen per fine cell read (pinned to core %s):\n' "$one"
z=128
while [ "$z" -le "$max_z" ]; do
  (cd "z$z" && taskset -c "$one" "$build/regrid2x-refine" --force --threads 1 1 2 3)
  mkdir -p "z$z/down"
  times=()
  for ((p = 0; p < pairs; p++)); do
    times+=("$(cd "z$z" && elapsed_us taskset -c "$one" "$build/regrid2x-coarsen" --force --fine --w-extra 0 1 2 3 down)")
  done
  t=$(printf '%s\n' "${times[@]}" | median)
  awk -v t="$t" -v z="$z" 'BEGIN { n = 16 * z * z; printf "  %5d x %-4d %8.1f ms, %.0f ns a fine cell\n", 8 * z, 2 * z, t / 1000, t * 1000 / n }'
  z=$((2 * z))
done
