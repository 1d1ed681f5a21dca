#!/bin/sh
# Fuzzes the free-form reader and the number text with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer.
#   tests/fuzz/run.sh [seconds per target, default 600] [targets, default: freeform scitext]
# Inputs that make a target fail are written to tests/fuzz/regressions/<target>/;
# commit them, and the test suite replays them on every run.
set -eu
seconds=${1:-600}
[ $# -gt 0 ] && shift
targets=${*:-freeform scitext}
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$root/build-fuzz
mkdir -p "$out"
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -ffp-contract=off -I$root/src"
clang++ $flags -o "$out/freeform_fuzz" "$root/tests/fuzz/freeform_fuzz.cpp" \
  "$root/src/io/freeform.cpp" "$root/src/numbers/numscan.cpp" "$root/src/numbers/decimal.cpp" \
  "$root/src/base/fail.cpp"
clang++ $flags -I"$root/tests" -o "$out/scitext_fuzz" "$root/tests/fuzz/scitext_fuzz.cpp" "$root/src/numbers/scitext.cpp"
for target in $targets; do
  corpus=$out/corpus/$target
  found=$root/tests/fuzz/regressions/$target
  mkdir -p "$corpus" "$found"
  cp -n "$root"/tests/fuzz/seeds/$target/* "$corpus"/ 2>/dev/null || true
  echo "== $target: $seconds s"
  "$out/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
    -artifact_prefix="$found/" -print_final_stats=1 "$corpus" 2>&1 |
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss|==.*ERROR|SUMMARY)' || true
done
