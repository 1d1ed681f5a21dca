#!/bin/sh
# The installed tools, run as a user runs them after the README's install
# step: installed into a scratch prefix, regrid2x, regrid2x-check,
# regrid2x-restart, regrid2x-refine, regrid2x-coarsen, regrid2x-diff,
# regrid2x-export, regrid2x-job and regrid2x-campaign on the sample state
# that the installed regrid2x-makestate writes, from that prefix's bin/ on
# the PATH, and every installed manual page read by man without a warning.
#   tests/install_test.sh BUILD SCRATCH
set -eu
build=$1 scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/state"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
PATH="$scratch/prefix/bin:$PATH"
# GNU parallel keeps its own files in the scratch folder, not in HOME.
PARALLEL_HOME="$scratch/parallel-home"
export PATH PARALLEL_HOME
cd "$scratch/state"
regrid2x-makestate 1 2 3  # the installed one
printf '1\n2\n3\n' | regrid2x >/dev/null
[ "$(command -v regrid2x-check)" = "$scratch/prefix/bin/regrid2x-check" ]
regrid2x-check --netcdf state.nc 1 2 3 >/dev/null
mkdir back
(cd back && regrid2x-restart ../state.nc 1 2 3 && printf '1\n2\n3\n' | regrid2x >/dev/null && regrid2x-check 1 2 3 >/dev/null)
regrid2x-diff f123hr back/f123hr >/dev/null
# The ladder: refined up and coarsened back, as the README's tour climbs it.
(mkdir ../up ../down && regrid2x-refine --fine 1 2 3 ../up && regrid2x-coarsen --fine --w-extra 0 1 2 3 ../down)
regrid2x-export saved.nc 1 2 3
(cd back && regrid2x-restart --force ../saved.nc 1 2 3)
regrid2x-diff f123 back/f123 >/dev/null
regrid2x-job . >/dev/null
[ -s 123.check.json ]
(cd .. && regrid2x-campaign state >/dev/null && [ "$(jq .identical campaign.json)" -eq 2 ])  # state/ and back/
[ -x "$scratch/prefix/share/regrid2x/regrid2x-array.sh" ]
pages=$(find "$scratch/prefix/share/man" -name '*.1')
[ -n "$pages" ]
for page in $pages; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    printf '%s:\n%s\n' "$page" "$warnings" >&2
    exit 1
  fi
done
for tool in regrid2x regrid2x-check regrid2x-restart regrid2x-refine regrid2x-coarsen regrid2x-diff regrid2x-export \
  regrid2x-job regrid2x-campaign regrid2x-makestate; do
  [ -f "$scratch/prefix/share/man/man1/$tool.1" ] || { echo "no manual page for $tool" >&2; exit 1; }
done
