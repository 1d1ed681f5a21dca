#!/bin/sh
# The recipe for the way back from NetCDF of docs/netcdf.md, taken from it
# as it prints it: the copy perturbed in xarray, written back, rebuilt with
# regrid2x-restart, regridded and checked.
#   tests/restart_recipe_test.sh PAGE BUILD MAKESTATE PYTHON SCRATCH
set -eu
. "$(dirname "$0")/support/readme_block.sh"
readme=$1 build=$2 makestate=$3 python=$4 scratch=$5
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
# The recipe's python3 is Debian's, with xarray: put it first.
mkdir bin
ln -s "$python" bin/python3
PATH="$scratch/bin:$build:$PATH"
export PATH
block() { readme_block "$readme" "restart: $1"; }
block perturb.py > perturb.py
block commands | sed "s|/usr/bin/python3|$python|" > commands.sh
[ -s perturb.py ] && [ -s commands.sh ] || { echo "no recipe in $readme" >&2; exit 1; }
"$makestate" 1 2 3 > /dev/null
printf '1\n2\n3\n' | regrid2x > /dev/null
out=$(sh -e commands.sh)
[ "$out" = "identical: f123hr u123hr w123hr are exactly what regrid2x makes of f123 u123 w123" ] ||
  { echo "recipe ended with: $out" >&2; exit 1; }
# The state was perturbed: its temperature is not the original's.
if cmp -s f123 perturbed/f123; then echo "TEMP was not perturbed" >&2; exit 1; fi
