#!/bin/sh
# The README's campaign recipes, taken from the README as it prints them,
# over six copies of the sample state: two good; one whose w123hr was cut;
# one with u123 missing; one whose f123hr was edited; one holding a stale
# check.json that says identical, whose f123 was cut short.
#   tests/campaign_test.sh README BUILD MAKESTATE SCRATCH
set -eu
. "$(dirname "$0")/support/readme_block.sh"
readme=$1 build=$2 makestate=$3 scratch=$4
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
PATH="$build:$PATH"
export PATH

# The fenced block after the README's marker "<!-- campaign: NAME -->".
block() { readme_block "$readme" "campaign: $1"; }
block regrid-job.sh > regrid-job.sh
block run > run.sh
block check-only > check-only.sh
block summary > summary.sh
for f in regrid-job.sh run.sh check-only.sh summary.sh; do
  [ -s "$f" ] || { echo "no block $f in the README" >&2; exit 1; }
done

fail() { echo "campaign: $*" >&2; exit 1; }
expect_summary() {
  got=$(sh summary.sh | jq -c '{identical, different, failed}')
  [ "$got" = "$1" ] || fail "summary $got, expected $1"
}

mkdir -p campaign/s1
(cd campaign/s1 && "$makestate" 1 2 3 > /dev/null && printf '1\n2\n3\n' | regrid2x > /dev/null)
for s in s2 s3 s4 s5 s6; do cp -r campaign/s1 "campaign/$s"; done
head -c 1000000 campaign/s3/w123hr > t && mv t campaign/s3/w123hr
rm campaign/s4/u123
sed -i '10s/9/8/' campaign/s5/f123hr
head -c 100000 campaign/s6/f123 > t && mv t campaign/s6/f123
echo '{"identical":true}' > campaign/s6/check.json

# The whole campaign: the regrid mends the fine files; the two coarse
# faults fail, and no stale answer is left.
if sh run.sh > run.out 2>&1; then fail "the campaign succeeded with two faults"; fi
[ "$(grep -c '^failed' run.out)" -eq 2 ] || fail "$(cat run.out)"
grep -q '^failed (24): campaign/s4$' run.out || fail "$(cat run.out)"
grep -q '^failed (24): campaign/s6$' run.out || fail "$(cat run.out)"
[ "$(jq .status campaign/s6/check.json)" = 24 ] || fail "a stale check.json in s6"
expect_summary '{"identical":4,"different":0,"failed":2}'

# Again with the job log: only the failed states run.
: > campaign/s1/marker
parallel --will-cite --retry-failed --joblog campaign.log > /dev/null 2>&1 || true
[ -f campaign/s1/marker ] && [ "$(jq .status campaign/s1/check.json)" = 0 ] || fail "s1 ran again"

# Checking the fine states made earlier, without regridding: the cut and
# the edited fine files differ, the coarse faults fail.
for s in s3 s5; do cp campaign/s1/f123hr campaign/s1/u123hr campaign/s1/w123hr "campaign/$s/"; done
head -c 1000000 campaign/s1/w123hr > campaign/s3/w123hr
sed -i '10s/9/8/' campaign/s5/f123hr
if sh check-only.sh > check.out 2>&1; then fail "the check succeeded with four faults"; fi
[ "$(grep -c '^failed' check.out)" -eq 4 ] || fail "$(cat check.out)"
for s in s3 s5; do grep -q "^failed (1): campaign/$s\$" check.out || fail "$(cat check.out)"; done
[ "$(jq -r '.files.w123hr.verdict' campaign/s3/check.json)" = cut_short ] || fail "s3's verdict"
[ "$(jq -r '.files.f123hr.verdict' campaign/s5/check.json)" = differs ] || fail "s5's verdict"
expect_summary '{"identical":2,"different":2,"failed":2}'
ls campaign/*/check.json.part 2> /dev/null && fail "a part left"
exit 0
