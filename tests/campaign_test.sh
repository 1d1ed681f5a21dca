#!/bin/sh
# The campaign recipes of docs/campaign.md, taken from it as it prints them
# (the time-out shortened), and the Slurm script the project ships, over:
#   campaign/run 7     three saves, 0 0 1 .. 0 0 3, of a run in a folder
#                      named with a blank, 0 0 2's U file cut short;
#   campaign/s1        the state 1 2 3;
#   campaign/slow      a state whose job runs past the time-out;
#   campaign/killed    a state whose job is killed by a signal.
#   tests/campaign_test.sh PAGE BUILD MAKESTATE SCRATCH
set -eu
. "$(dirname "$0")/support/readme_block.sh"
readme=$1 build=$2 makestate=$3 scratch=$4
source_dir=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$scratch"
mkdir -p "$scratch/bin"
cd "$scratch"

# The fenced block after the page's marker "<!-- campaign: NAME -->".
block() { readme_block "$readme" "campaign: $1"; }
for b in list run answer.sh summary rerun slurm; do
  block "$b" > "$b.block"
  [ -s "$b.block" ] || { echo "no block $b in $readme" >&2; exit 1; }
done
mv answer.sh.block answer.sh
sed -i 's/--timeout 600/--timeout 5/' run.block rerun.block

fail() { echo "campaign: $*" >&2; exit 1; }
# A regrid2x that stalls in slow/ and kills its job in killed/, before the
# build's own.
cat > bin/regrid2x <<EOF
#!/bin/sh
case \$(pwd) in
  */slow) sleep 60 ;;
  */killed) kill -KILL \$PPID ;;
esac
exec "$build/regrid2x" "\$@"
EOF
chmod +x bin/regrid2x
PATH="$scratch/bin:$build:$PATH"
export PATH

mkdir -p "campaign/run 7" campaign/s1 campaign/slow campaign/killed
for d in 1 2 3; do (cd "campaign/run 7" && "$makestate" 0 0 "$d" > /dev/null); done
head -c 100000 "campaign/run 7/u  2" > t && mv t "campaign/run 7/u  2"
for s in s1 slow killed; do (cd "campaign/$s" && "$makestate" 1 2 3 > /dev/null); done

summary() { sh summary.block | jq -c "$1"; }
sh list.block
[ "$(tr -cd '\0' < states.list | wc -c)" -eq 24 ] || fail "six states of four fields: $(od -c states.list | head)"
if sh run.block 2> run.err; then fail "the campaign succeeded with three faults"; fi
got=$(summary '{identical, different, failed}')
[ "$got" = '{"identical":3,"different":0,"failed":3}' ] || fail "summary $got"
got=$(summary '.failed_states | map("\(.folder) \(.state) \(.reason)") | join(", ")')
[ "$got" = '"campaign/killed 123 killed, campaign/run 7 002 status 24, campaign/slow 123 timed out"' ] ||
  fail "failed states $got"

# The rerun takes the failed states alone: mended, they are identical, and
# the whole campaign with them.
rm bin/regrid2x
(cd "campaign/run 7" && "$makestate" 0 0 2 > /dev/null)
: > "campaign/run 7/001.marker"
sh rerun.block
[ "$(jq -s length rerun.json)" -eq 3 ] || fail "rerun of $(cat rerun.json)"
[ "$(jq -s 'map(select(.verdict == "identical")) | length' rerun.json)" -eq 3 ] || fail "rerun $(cat rerun.json)"
[ "$(summary .identical)" -eq 6 ] || fail "after the rerun: $(sh summary.block)"

# The Slurm script: a task past the end of the list, or on a line that is
# no state's, runs nothing and says why in Slurm's output file and in its
# log, and writes nothing else; a task on a state runs it, its log in logs/.
sh slurm.block 2> /dev/null || true  # no sbatch here: the list is what it makes
[ "$(wc -l < states.txt)" -eq 6 ] || fail "states.txt: $(cat states.txt)"
array=$source_dir/share/regrid2x/regrid2x-array.sh
find . -name '*.check.json' -delete
printf '\n' >> states.txt
: > slurm.err
before=$(find . -path ./logs -prune -o -print | sort)
for task in 7 8 x; do
  if SLURM_ARRAY_TASK_ID=$task SLURM_ARRAY_JOB_ID=76 SLURM_SUBMIT_DIR=$scratch sh "$array" 2> slurm.err; then
    fail "task $task ran"
  fi
  said=$(grep 'regrid2x-array.sh: ' slurm.err) || fail "task $task: $(cat slurm.err)"
  [ "$task" = x ] || [ "$(cat "logs/regrid2x-76_$task.log")" = "$said" ] || fail "task $task's log: $(cat logs/*)"
done
[ "$(find . -path ./logs -prune -o -print | sort)" = "$before" ] || fail "a refused task wrote something"
(cd /tmp && SLURM_ARRAY_TASK_ID=2 SLURM_ARRAY_JOB_ID=77 SLURM_SUBMIT_DIR=$scratch sh "$array") ||
  fail "task 2: $(cat logs/*)"
line=$(sed -n 2p states.txt)
[ -s "${line#* }/${line%% *}.check.json" ] || fail "no answer of task 2 ($line)"
grep -q "^${line%% *}  identical$" logs/regrid2x-77_2.log || fail "the log of task 2: $(cat logs/regrid2x-77_2.log)"
[ "$(find . -name '*.check.json' | wc -l)" -eq 1 ] || fail "task 2 wrote $(find . -name '*.check.json')"

# Two states a task over five: tasks 1 to 3 answer each state once, one
# after another or two at once; task 4 is past the list.
find . -name '*.check.json' -delete
head -n 5 states.txt > five.txt
for task in 1 2 3; do
  SLURM_ARRAY_TASK_ID=$task SLURM_ARRAY_JOB_ID=79 SLURM_CPUS_PER_TASK=$((task % 2 + 1)) SLURM_SUBMIT_DIR=$scratch \
    sh "$array" --states-per-task 2 five.txt || fail "task $task of two a task: $(cat logs/regrid2x-79_$task.log)"
done
[ "$(find . -name '*.check.json' | wc -l)" -eq 5 ] || fail "two a task answered $(find . -name '*.check.json')"
[ "$(cat logs/regrid2x-79_*.log | grep -c '  identical$')" -eq 5 ] || fail "two a task: $(cat logs/regrid2x-79_*.log)"
if SLURM_ARRAY_TASK_ID=4 SLURM_SUBMIT_DIR=$scratch sh "$array" --states-per-task 2 five.txt 2> slurm.err; then
  fail "task 4 of two a task over five ran"
fi
grep -qF "none from line 7 on: the array goes past the list" slurm.err || fail "task 4: $(cat slurm.err)"

# A folder named like an option is a folder; a line ending in CR, and a
# list that is missing, are refused naming what is wrong.
mkdir -- -d
(cd -- -d && "$makestate" 1 2 3 > /dev/null)
printf '123 -d\n123 s1\r\n' > odd.txt
SLURM_ARRAY_TASK_ID=1 SLURM_ARRAY_JOB_ID=78 SLURM_SUBMIT_DIR=$scratch sh "$array" odd.txt ||
  fail "a folder named -d: $(cat logs/regrid2x-78_1.log)"
[ -s ./-d/123.check.json ] || fail "no answer in -d: $(cat logs/regrid2x-78_1.log)"
for case in "2 odd.txt|line 2 of odd.txt ends in a carriage return (CR)" \
  "1 missing.txt|the list missing.txt is missing or cannot be read"; do
  task=${case%% *} rest=${case#* }
  if SLURM_ARRAY_TASK_ID=$task SLURM_SUBMIT_DIR=$scratch sh "$array" "${rest%%|*}" 2> slurm.err; then
    fail "task $task of ${rest%%|*} ran"
  fi
  grep -qF "${rest#*|}" slurm.err || fail "task $task of ${rest%%|*}: $(cat slurm.err)"
done
exit 0
