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
# The targets are built by CMake from the project's own libraries, so that
# they follow every move of a source file.
cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DREGRID2X_SANITIZED=ON -DREGRID2X_BENCH=OFF -DREGRID2X_FUZZ=ON >/dev/null
cmake --build "$out" -j2 --target freeform_fuzz scitext_fuzz >/dev/null
for target in $targets; do
  corpus=$out/corpus/$target
  found=$root/tests/fuzz/regressions/$target
  mkdir -p "$corpus" "$found"
  cp -n "$root"/tests/fuzz/seeds/$target/* "$corpus"/ 2>/dev/null || true
  echo "== $target: $seconds s"
  "$out/tests/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
    -artifact_prefix="$found/" -print_final_stats=1 "$corpus" 2>&1 |
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss|==.*ERROR|SUMMARY)' || true
done
