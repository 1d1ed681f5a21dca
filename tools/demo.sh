#!/bin/sh
# Writes a sample coarse state into a fresh folder, regrids it with the
# digits 1 2 3, shows what was written, and checks it with regrid2x-check,
# which draws the picture of the state beside it and writes its NetCDF copy.
set -eu
dir=$1
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"
"$MAKESTATE" 1 2 3
echo "== sample coarse state in $dir"
ls -l f123 u123 w123
echo "== regrid2x, answering 1 2 3"
printf '1\n2\n3\n' | "$REGRID2X"
echo "== fine state written"
ls -l f123hr u123hr w123hr
for f in f123hr u123hr w123hr; do
  echo "== first lines of $f"
  head -n 3 "$f"
done
echo "== regrid2x-check --png state.png --netcdf state.nc 1 2 3"
"$REGRID2X_CHECK" --png state.png --netcdf state.nc 1 2 3
echo "== picture of the state: $(pwd)/state.png"
echo "== NetCDF copy of the state: $(pwd)/state.nc ($(wc -c < state.nc) bytes)"
