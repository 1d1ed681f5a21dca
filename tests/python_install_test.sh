#!/bin/sh
# The Python package installed as the README installs it: into the user
# base ~/.local of a scratch HOME, then opened by the engine's name from
# Debian's Python with no setting at all; and into another prefix, whose
# printed PYTHONPATH line makes it found.
#   tests/python_install_test.sh BUILD MAKESTATE PYTHON SCRATCH
set -eu
build=$1 makestate=$2 python=$3 scratch=$4
rm -rf "$scratch"
mkdir -p "$scratch/home" "$scratch/state"
(cd "$scratch/state" && "$makestate" 1 2 3)
open_state='
import sys, xarray as xr
assert "regrid2x" in xr.backends.list_engines(), xr.backends.list_engines()
ds = xr.open_dataset(sys.argv[1], engine="regrid2x").load()
assert ds.TEMP.shape == (128, 512), ds.TEMP.shape
'
HOME="$scratch/home" cmake --install "$build" --prefix "$scratch/home/.local" >"$scratch/user.log"
if grep -q PYTHONPATH "$scratch/user.log"; then
  echo "the user base needs no PYTHONPATH, yet the install printed one" >&2
  exit 1
fi
env -i HOME="$scratch/home" "$python" -c "$open_state" "$scratch/state/f123"

cmake --install "$build" --prefix "$scratch/other" >"$scratch/other.log"
line=$(grep '^ *export PYTHONPATH=' "$scratch/other.log")
env -i HOME="$scratch/state" sh -c "$line && exec \"\$0\" -c \"\$1\" \"\$2\"" "$python" "$open_state" "$scratch/state/f123"

# The README's Python lines, as printed, in an empty folder with the tools
# and the package installed in the user base.
. "$(dirname "$0")/support/readme_block.sh"
readme=$(dirname "$0")/../README.md
mkdir "$scratch/readme"
readme_block "$readme" "python: folders" >"$scratch/folders.sh"
readme_block "$readme" "python: session" >"$scratch/session.py"
printf 'assert regrid2x.check("run1", (1, 2, 3))["verdict"] == "identical"\n' >>"$scratch/session.py"
printf 'assert regrid2x.diff("run1/f123hr", "run2/f123hr", abs=1e-4)["verdict"] != "different"\n' >>"$scratch/session.py"
(cd "$scratch/readme" && env -i HOME="$scratch/home" PATH="$scratch/home/.local/bin:/usr/bin:/bin" sh -e "$scratch/folders.sh" &&
  env -i HOME="$scratch/home" PATH="$scratch/home/.local/bin:/usr/bin:/bin" "$python" "$scratch/session.py")
