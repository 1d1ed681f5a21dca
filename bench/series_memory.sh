#!/bin/sh
# The peak resident size and the time of regrid2x-export's series of 300
# coarse states, against its export of one state by the same build (a
# series written a state at a time: at most twice one state's size), and
# netCDF-4 against netCDF-3 (at most three times its time).
#   bench/series_memory.sh BUILD SCRATCH
set -eu
build=$1 scratch=$2
mkdir -p "$scratch"
cd "$scratch"
digits=""
n=1
while [ "$n" -le 300 ]; do
  d1=$((n / 100)) d2=$((n / 10 % 10)) d3=$((n % 10))
  digits="$digits $d1 $d2 $d3"
  name=$(printf 'f%s%s%s' "$d1" "$d2" "$d3" | tr 0 ' ' | sed 's/ *$//')
  [ -e "$name" ] || "$build/regrid2x-makestate" "$d1" "$d2" "$d3"
  n=$((n + 1))
done
measure() {  # format, states...: "seconds kilobytes"
  format=$1
  shift
  /usr/bin/time -f '%e %M' "$build/regrid2x-export" --netcdf-format "$format" out.nc "$@" 2>&1 >/dev/null | tail -n 1
}
for format in 3 4; do
  set -- $(measure "$format" 0 0 1)
  one_s=$1 one_kb=$2
  # shellcheck disable=SC2086
  set -- $(measure "$format" $digits)
  eval "series${format}_s=$1"
  echo "netCDF-$format: one state $one_s s, peak $((one_kb / 1024)) MiB; 300 states $1 s, peak $(($2 / 1024)) MiB;" \
    "peak ratio $(awk "BEGIN { printf \"%.2f\", $2 / $one_kb }") (at most 2)"
done
echo "netCDF-4 / netCDF-3 time for 300 states: $(awk "BEGIN { printf \"%.2f\", $series4_s / $series3_s }") (at most 3)"
