#!/bin/sh
# regrid2x-campaign against the recipe it replaces (a find and perl list of
# the states, GNU parallel over regrid2x-job with a job log, and a jq
# summary a state), over 30 states in 10 folders on 15 jobs: the median
# wall time of each over pairs run one after the other, and the ratio (the
# campaign within 10 % of the recipe: at most 1.10).
#   bench/campaign_bench.sh BUILD SCRATCH [PAIRS]
set -eu
build=$(cd "$1" && pwd) scratch=$2 pairs=${3:-7}
PATH="$build:$PATH"
export PATH
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
for r in 0 1 2 3 4 5 6 7 8 9; do
  mkdir -p "campaign/run $r"
  for d in 1 2 3; do (cd "campaign/run $r" && regrid2x-makestate "$r" 0 "$d" > /dev/null); done
done

# The recipe of the earlier README, block by block.
cat > answer.sh <<'SH'
answer="$3/$4$5$6.check.json"
if [ -f "$answer" ] && jq -ce --arg folder "$3" --arg state "$4$5$6" '{folder: $folder, state: $state,
    verdict: (if .identical == true then "identical" elif .identical == false then "different" else "failed" end),
    reason: (if has("identical") then null else "status \(.status)" end)}' "$answer"; then
  exit 0
fi
reason=$(awk -F '\t' -v seq="$1" 'NR > 1 && $1 == seq {
  print ($7 == -1 ? "timed out" : $8 != 0 || $7 > 128 ? "killed" : "no answer") }' "$2")
jq -cn --arg folder "$3" --arg state "$4$5$6" --arg reason "${reason:-not run}" \
  '{folder: $folder, state: $state, verdict: "failed", reason: $reason}'
SH
cat > recipe.sh <<'SH'
find campaign -type f -regextype posix-extended -regex '.*/f([1-9 ]{0,2}[1-9])?' -print0 | sort -z |
  perl -0 -ne 'chomp; m{^(.*)/f([^/]*)\z}s or next; my $d = sprintf("%-3s", $2) =~ tr/ /0/r;
    print join("\0", $1, split(//, $d)), "\0"' > states.list
parallel --will-cite -0 -N 4 --jobs 15 --timeout 600 --joblog recipe.log \
  regrid2x-job {1} {2} {3} {4} > /dev/null < states.list
parallel --will-cite -0 -N 4 -k sh answer.sh {#} recipe.log {1} {2} {3} {4} < states.list > states.json
jq -s '{identical: map(select(.verdict == "identical")) | length, different: map(select(.verdict == "different")) | length, failed: map(select(.verdict == "failed")) | length, failed_states: map(select(.verdict == "failed") | {folder, state, reason})}' states.json > summary.json
SH
seconds() {  # the wall time of a command, in seconds
  start=$(date +%s.%N)
  "$@" > /dev/null
  end=$(date +%s.%N)
  awk "BEGIN { printf \"%.3f\", $end - $start }"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
: > recipe.times
: > campaign.times
n=0
while [ "$n" -lt "$pairs" ]; do
  seconds sh recipe.sh >> recipe.times
  echo >> recipe.times
  seconds regrid2x-campaign --jobs 15 campaign >> campaign.times
  echo >> campaign.times
  n=$((n + 1))
done
[ "$(jq .identical campaign.json)" -eq 30 ] && [ "$(jq .identical summary.json)" -eq 30 ] || {
  echo "the two did not find 30 identical states" >&2
  exit 1
}
recipe=$(median < recipe.times) campaign=$(median < campaign.times)
echo "30 states on 15 jobs, median of $pairs pairs: recipe $recipe s, regrid2x-campaign $campaign s;" \
  "ratio $(awk "BEGIN { printf \"%.3f\", $campaign / $recipe }") (at most 1.10)"
