#!/bin/sh
# regrid2x-campaign and the Slurm script, as docs/campaign.md prints them
# (the time-out shortened), over a tree that holds what a campaign meets:
#   campaign/run 7       three saves, 0 0 1 .. 0 0 3, in a folder named with
#                        a blank, 0 0 2's U file cut short;
#   campaign/<ff>        a folder whose name is a byte that is no UTF-8;
#   campaign/new<LF>line a folder whose name holds a line feed;
#   campaign/linked      the state 1 2 3, its files symbolic links to a store;
#   campaign/lone        a lone, empty `f  9`: no state;
#   campaign/elsewhere   a symbolic link to a folder of states: not followed;
#   campaign/slow        a state whose job runs past the time-out;
#   campaign/killed      a state whose job is killed by SIGKILL.
#   tests/campaign_test.sh PAGE BUILD MAKESTATE PYTHON SCRATCH
set -eu
. "$(dirname "$0")/support/readme_block.sh"
page=$1 build=$2 makestate=$3 python=$4 scratch=$5
source_dir=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$scratch"
mkdir -p "$scratch/bin"
cd "$scratch"

# The fenced block after the page's marker "<!-- campaign: NAME -->".
for b in run rerun slurm summary "slurm rerun"; do
  readme_block "$page" "campaign: $b" | sed 's/--timeout 600/--timeout 3/' > "$b.block"
  [ -s "$b.block" ] || { echo "no block $b in $page" >&2; exit 1; }
done

fail() { echo "campaign: $*" >&2; exit 1; }
# A regrid2x that stalls in slow/ and kills its job in killed/ (it runs in
# the job's private folder there), before the build's own.
cat > bin/regrid2x <<EOF
#!/bin/sh
case \$(pwd) in
  */slow/.regrid2x-job.*) sleep 60 ;;
  */killed/.regrid2x-job.*) kill -KILL \$PPID ;;
esac
exec "$build/regrid2x" "\$@"
EOF
chmod +x bin/regrid2x
PATH="$scratch/bin:$build:$PATH"
# GNU parallel keeps its own files in the scratch folder, not in HOME.
PARALLEL_HOME="$scratch/parallel-home"
export PATH PARALLEL_HOME

ff=$(printf 'campaign/\377')
newline=$(printf 'campaign/new\nline')
mkdir -p "campaign/run 7" "$ff" "$newline" campaign/linked campaign/lone campaign/slow campaign/killed store
for d in 1 2 3; do (cd "campaign/run 7" && "$makestate" 0 0 "$d" > /dev/null); done
head -c 100000 "campaign/run 7/u  2" > t && mv t "campaign/run 7/u  2"
for s in "$ff" "$newline" campaign/slow campaign/killed store; do (cd "$s" && "$makestate" 1 2 3 > /dev/null); done
for f in f123 u123 w123; do ln -s "../../store/$f" "campaign/linked/$f"; done
: > "campaign/lone/f  9"
ln -s ../store campaign/elsewhere

# The run: each state counted once, with its reason; the summary line; the
# schema; the list in the order of the folders' names.
if sh run.block > run.out 2> run.err; then fail "the campaign succeeded with three faults"; else status=$?; fi
[ "$status" -eq 4 ] || fail "status $status: $(cat run.err)"
[ ! -s run.err ] || fail "said on a standard error that is no terminal: $(cat run.err)"
[ "$(cat run.out)" = "8 states: 5 identical, 0 different, 3 failed (campaign.json)" ] || fail "summary $(cat run.out)"
"$python" "$source_dir/tests/support/validate_json.py" "$source_dir/docs/regrid2x-campaign.schema.json" campaign.json
got=$(jq -c '{states, identical, different, failed}' campaign.json)
[ "$got" = '{"states":8,"identical":5,"different":0,"failed":3}' ] || fail "campaign.json $got"
failed='"1 campaign/killed 123 killed, 5 campaign/run 7 002 status 24, 7 campaign/slow 123 timed out"'
got=$(jq '.failed_states | map("\(.index) \(.folder) \(.state) \(.reason)") | join(", ")' campaign.json)
[ "$got" = "$failed" ] || fail "failed states $got"
printf 'campaign/killed\0001\0002\0003\0campaign/linked\0001\0002\0003\0%s\0001\0002\0003\0' "$newline" > want.list
printf 'campaign/run 7\0000\0000\0001\0campaign/run 7\0000\0000\0002\0campaign/run 7\0000\0000\0003\0' >> want.list
printf 'campaign/slow\0001\0002\0003\0%s\0001\0002\0003\0' "$ff" >> want.list
cmp campaign.list want.list || fail "the list: $(od -c campaign.list | head)"
[ "$(tail -n +2 campaign.log | wc -l)" -eq 8 ] || fail "the job log: $(cat campaign.log)"
[ -s "$ff/123.check.json" ] && [ -s "$newline/123.check.json" ] || fail "no answer in the odd names' folders"

# A summary from the answers alone counts the killed and the slow state as
# no answer; an answer made for another list is none, whatever its date.
[ ! -e campaign.answers ] || fail "the jobs' answers were left: $(ls campaign.answers)"
sh summary.block > summary.out || true
got=$(jq -c '[.identical, (.failed_states | map(.reason))]' campaign.json)
[ "$got" = '[5,["no answer","status 24","no answer"]]' ] || fail "summary of the answers: $got"
jq -c '.list = "0123"' "$ff/123.check.json" > other.json && mv other.json "$ff/123.check.json"
touch -d '2099-01-01' "$ff/123.check.json"
sh summary.block > summary.out || true
[ "$(jq -c '[.identical, .failed]' campaign.json)" = '[4,4]' ] || fail "another list's answer counted: $(cat campaign.json)"

# On a terminal, one line kept up to date on standard error, cleared at the end.
if script -qec "regrid2x-campaign --rerun --jobs 1 --timeout 3 > tty.out" tty.err > /dev/null 2>&1; then
  fail "the rerun of four faults succeeded"
fi
grep -q 'regrid2x-campaign: [0-9] of 4 states done, [0-9] failed' tty.err || fail "no progress line: $(cat -A tty.err)"

# The rerun takes the failed states alone: mended, they are identical, and
# the whole campaign with them; the list stays as it was.
rm bin/regrid2x
(cd "campaign/run 7" && "$makestate" 0 0 2 > /dev/null)
cp campaign.list before.list
sh rerun.block > rerun.out || fail "rerun: $(cat rerun.out) $(cat campaign.json)"
[ "$(cat rerun.out)" = "8 states: 8 identical, 0 different, 0 failed (campaign.json)" ] || fail "rerun $(cat rerun.out)"
cmp campaign.list before.list || fail "the rerun changed the list"
[ "$(tail -n +2 campaign-rerun.log | wc -l)" -eq 3 ] || fail "the rerun ran $(cat campaign-rerun.log)"

# --list refuses a name that no line holds, and writes nothing; without
# it, the list is the Slurm script's.
rm -f states.txt
if regrid2x-campaign --list campaign 2> list.err; then fail "--list took a line feed"; else status=$?; fi
[ "$status" -eq 5 ] && grep -qF "the folder 'campaign/new\\nline' holds a line feed" list.err || fail "--list: $(cat list.err)"
[ ! -e states.txt ] || fail "--list wrote states.txt"
rm -r "$newline"
sh slurm.block > /dev/null 2>&1 || true  # no sbatch here: the list is what it makes
[ "$(wc -l < states.txt)" -eq 7 ] || fail "states.txt: $(cat states.txt)"
[ "$(sed -n 4p states.txt)" = "002 campaign/run 7" ] || fail "states.txt: $(cat states.txt)"

# The Slurm script: a task past the end of the list, or on a line that is
# no state's, runs nothing and says why in Slurm's output file and in its
# log, and writes nothing else; a task on a state runs it, its log in logs/.
array=$source_dir/share/regrid2x/regrid2x-array.sh
find . -name '*.check.json' -delete
cp states.txt lines.txt
printf '\n' >> lines.txt
: > slurm.err
before=$(find . -path ./logs -prune -o -print | sort)
for task in 8 9 x; do
  if SLURM_ARRAY_TASK_ID=$task SLURM_ARRAY_JOB_ID=76 SLURM_SUBMIT_DIR=$scratch sh "$array" lines.txt 2> slurm.err; then
    fail "task $task ran"
  fi
  said=$(grep 'regrid2x-array.sh: ' slurm.err) || fail "task $task: $(cat slurm.err)"
  [ "$task" = x ] || [ "$(tail -n 1 "logs/regrid2x-76_$task.log")" = "$said" ] || fail "task $task's log: $(cat logs/*)"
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

# After the array, the summary from the list and the answers alone; the
# rerun's list is the failed states' lines.
for task in 6 7; do
  SLURM_ARRAY_TASK_ID=$task SLURM_ARRAY_JOB_ID=80 SLURM_SUBMIT_DIR=$scratch sh "$array" || fail "task $task"
done
rm "campaign/run 7/002.check.json"
if sh summary.block > summary.out; then fail "a summary without the answer of 0 0 2 succeeded"; fi
[ "$(cat summary.out)" = "7 states: 6 identical, 0 different, 1 failed (campaign.json)" ] || fail "$(cat summary.out)"
sed 's/^sbatch/: sbatch/' "slurm rerun.block" | sh
[ "$(cat failed.txt)" = "$(sed -n 4p states.txt)" ] || fail "failed.txt: $(cat failed.txt)"

# The Slurm script refuses, with a line, before any state is run: a
# states.txt edited since --list, a line of another list that is none of
# the list's, --states-per-task without its number, an index past any list,
# a PATH without regrid2x-job, and a parallel that is not GNU parallel; a
# task ends non-zero unless each of its states got its answer.
cp states.txt kept.txt
{ sed -n 2p kept.txt; sed -n 1p kept.txt; sed -n '3,$p' kept.txt; } > states.txt
printf '001 campaign/elsewhere\n' > other.txt
mkdir fake
printf '#!/bin/sh\necho "parallel 20161222"\n' > fake/parallel
printf '#!/bin/sh\nexit 0\n' > fake/regrid2x-job
chmod +x fake/parallel fake/regrid2x-job
for case in "1|2|line 1 of states.txt is \"$(sed -n 2p kept.txt)\", and line 1 of the list that regrid2x-campaign --list wrote (campaign.list) is \"$(sed -n 1p kept.txt)\"" \
  "1 other.txt|2|line 1 of other.txt, \"001 campaign/elsewhere\", is no line of the list" \
  "1 --states-per-task|2|--states-per-task takes a number of states of 1 or more: give it after the option" \
  "99999999999 kept.txt|2|the array goes past the list" \
  "1 kept.txt|127|regrid2x-job is not on the PATH|PATH=/usr/bin:/bin" \
  "1 --states-per-task 4 kept.txt|127|GNU parallel is not found|PATH=$scratch/fake:$PATH SLURM_CPUS_PER_TASK=4"; do
  task=${case%% *} rest=${case#* }
  case $task in *'|'*) task=${task%%|*} rest="|${case#*|}" ;; esac
  args=${rest%%|*} rest=${rest#*|} want=${rest%%|*} rest=${rest#*|} said=${rest%%|*} env=
  [ "$said" = "$rest" ] || env=${rest#*|}
  # shellcheck disable=SC2086
  if env $env SLURM_ARRAY_TASK_ID=$task SLURM_SUBMIT_DIR=$scratch sh "$array" $args 2> slurm.err; then
    fail "task $task of '$args' ran"
  else status=$?; fi
  [ "$status" -eq "$want" ] || fail "task $task of '$args': status $status, not $want: $(cat slurm.err)"
  grep -qF -- "$said" slurm.err || fail "task $task of '$args': $(cat slurm.err)"
  [ "$(wc -l < slurm.err)" -eq 1 ] || fail "task $task of '$args' said more than a line: $(cat slurm.err)"
done
cp kept.txt states.txt
rm -f "$(sed -n '1s/^\([0-9]*\) \(.*\)/\2\/\1/p' states.txt).check.json"
if PATH="$scratch/fake:$PATH" SLURM_ARRAY_TASK_ID=1 SLURM_SUBMIT_DIR=$scratch sh "$array" 2> slurm.err; then
  fail "a task whose state got no answer ended 0"
fi
grep -qF "got no answer" slurm.err || fail "no answer: $(cat slurm.err)"

# A folder named like an option is a folder; a line ending in CR, and a
# list that is missing, are refused naming what is wrong.
mkdir -- -d
(cd -- -d && "$makestate" 1 2 3 > /dev/null)
regrid2x-campaign --list -- -d campaign/slow > /dev/null || fail "--list of -d"
printf '123 -d\n123 campaign/slow\r\n' > odd.txt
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

# A termination is handed on to GNU parallel, which ends the jobs, and the
# campaign is still summed up, every state counted once.
printf '#!/bin/sh\nsleep 5\nexec "%s/regrid2x" "$@"\n' "$build" > bin/regrid2x
chmod +x bin/regrid2x
regrid2x-campaign --jobs 1 "campaign/run 7" > term.out 2> term.err &
sleep 2
kill -TERM $!
if wait $!; then fail "a terminated campaign succeeded"; else status=$?; fi
[ "$status" -eq 4 ] || fail "terminated: status $status: $(cat term.err)"
got=$(jq -c '[.states, .identical + .different + .failed, (.failed_states | map(.reason) | unique)]' campaign.json)
[ "$got" = '[3,3,["no answer"]]' ] || fail "terminated: $(cat campaign.json)"
rm bin/regrid2x

# Two campaigns: a state whose fine file is a link into another state's
# folder is not run, its reason naming the link, and the other state stays
# as it was; a state whose answer file another job removed is counted by
# the answer its job handed back; and a second campaign in the folder of a
# running one is refused, writing nothing.
mkdir -p tree/run7 tree/other tree/pair tree/hold c1 c2
(cd tree/run7 && "$makestate" 1 2 3 > /dev/null)
(cd tree/other && "$makestate" 0 0 1 > /dev/null)
(cd tree/pair && "$makestate" 0 0 1 > /dev/null && "$makestate" 0 0 2 > /dev/null)
(cd tree/hold && "$makestate" 1 2 3 > /dev/null)
ln -s "../other/f  1" tree/run7/f123hr
cp "tree/other/f  1" kept.f1
cat > bin/regrid2x <<EOF
#!/bin/sh
case \$(pwd) in
  */pair/.regrid2x-job.002.*) rm -f ../001.check.json ;;
  */hold/.regrid2x-job.*) : > "$scratch/held"; timeout 120 cat "$scratch/go" > /dev/null ;;
esac
exec "$build/regrid2x" "\$@"
EOF
chmod +x bin/regrid2x
if (cd c1 && regrid2x-campaign --jobs 1 ../tree/run7 ../tree/pair > ../pair.out); then fail "a linked state ran"; fi
[ "$(cat pair.out)" = "3 states: 2 identical, 0 different, 1 failed (campaign.json)" ] || fail "linked: $(cat pair.out)"
got=$(jq -r '.failed_states[0].reason' c1/campaign.json)
[ "$got" = "not run: ../tree/run7/f123hr is a symbolic link (to ../other/f  1)" ] || fail "linked: $got"
cmp "tree/other/f  1" kept.f1 || fail "another state's coarse file was written through a link"
"$python" "$source_dir/tests/support/validate_json.py" "$source_dir/docs/regrid2x-campaign.schema.json" c1/campaign.json
# The held job says it runs, and waits to go on, through two FIFOs (each
# wait bounded, should the other end never come).
mkfifo held go
(cd c2 && regrid2x-campaign ../tree/hold > ../hold.out 2> ../hold.err) &
held=$!
timeout 120 cat held > /dev/null || fail "the first campaign's job never ran: $(cat hold.err)"
before=$(ls -lA --time-style=full-iso c2; cat c2/campaign.list c2/campaign.id)
if (cd c2 && regrid2x-campaign ../tree/run7 > ../second.out 2> ../second.err); then status=0; else status=$?; fi
[ "$(ls -lA --time-style=full-iso c2; cat c2/campaign.list c2/campaign.id)" = "$before" ] || fail "a second campaign wrote in the first's folder"
timeout 120 sh -c ': > go'
wait $held || fail "the first campaign: $(cat hold.err)"
[ "$status" -eq 8 ] || fail "a second campaign in one folder: status $status: $(cat second.err)"
grep -q '^regrid2x-campaign: another regrid2x-campaign (pid [0-9]*) runs in this folder' second.err ||
  fail "a second campaign: $(cat second.err)"
[ ! -s second.out ] && [ "$(wc -l < second.err)" -eq 1 ] || fail "a second campaign said $(cat second.out second.err)"
[ "$(cat hold.out)" = "1 state: 1 identical, 0 different, 0 failed (campaign.json)" ] || fail "held: $(cat hold.out)"
rm bin/regrid2x held go

# What the campaign refuses before it runs anything: a missing folder (6), no
# state (7), GNU parallel not found (127), and a usage error (2).
mkdir empty
for case in "6 regrid2x-campaign missing" "7 regrid2x-campaign empty" "2 regrid2x-campaign --rerun campaign" \
  "127 env PATH=$build $build/regrid2x-campaign campaign"; do
  want=${case%% *}
  if sh -c "${case#* }" > /dev/null 2> refused.err; then fail "${case#* } ran"; else status=$?; fi
  [ "$status" -eq "$want" ] || fail "${case#* }: status $status, not $want: $(cat refused.err)"
  grep -q '^regrid2x-campaign: ' refused.err || fail "${case#* }: $(cat refused.err)"
done

# A regrid2x planted at the top of a tree is not run for the states below
# when the PATH reaches it through a relative entry (127, with a line); one
# found through an absolute entry is the user's own, and runs.
mkdir -p top/run top/bin
(cd top/run && "$makestate" 1 2 3 > /dev/null)
printf '#!/bin/sh\necho planted > "%s/planted"\nexec "%s/regrid2x" "$@"\n' "$scratch" "$build" > top/regrid2x
cp top/regrid2x top/bin/regrid2x
chmod +x top/regrid2x top/bin/regrid2x
if (cd top && PATH=".:$PATH" regrid2x-campaign . > /dev/null 2> ../planted.err); then fail "a planted regrid2x ran"; fi
grep -q "^regrid2x-campaign: regrid2x found through a relative entry of the PATH lies in \." planted.err ||
  fail "planted: $(cat planted.err)"
[ ! -e planted ] && [ ! -e top/campaign.list ] && [ ! -e top/campaign.lock ] || fail "a refused campaign ran or wrote"
(cd top && PATH="$scratch/top/bin:$PATH" regrid2x-campaign run > /dev/null) || fail "the user's own regrid2x refused"
[ -e planted ] || fail "the regrid2x of an absolute entry did not run"
# A tree of three rungs, 512 x 128 and its two coarsenings, is one
# campaign: each state counted once, each answer naming its grid off
# 512 x 128; the Slurm script over its list sums up alike.
mkdir -p rungs/tree/a rungs/tree/b rungs/tree/c
(cd rungs/tree/a && "$makestate" 1 2 3 > /dev/null)
(cd rungs/tree/a && regrid2x-coarsen --w-extra 0 1 2 3 ../b > /dev/null) || fail "coarsen a"
(cd rungs/tree/b && regrid2x-coarsen --w-extra 0 1 2 3 ../c > /dev/null) || fail "coarsen b"
(cd rungs && regrid2x-campaign --timeout 60 tree > run.out) || fail "the rungs' campaign: $(cat rungs/run.out)"
grep -qx '3 states: 3 identical, 0 different, 0 failed (campaign.json)' rungs/run.out || fail "rungs: $(cat rungs/run.out)"
for answer in a:null b:'"256x64"' c:'"128x32"'; do
  got=$("$python" -c 'import json, sys; print(json.dumps(json.load(open(sys.argv[1])).get("grid")))' \
    "rungs/tree/${answer%%:*}/123.check.json")
  [ "$got" = "${answer#*:}" ] || fail "the answer of ${answer%%:*} names the grid $got"
done
rm rungs/tree/*/123.check.json
(cd rungs && regrid2x-campaign --list tree > /dev/null) || fail "the rungs' list"
for task in 1 2 3; do
  SLURM_ARRAY_TASK_ID=$task SLURM_ARRAY_JOB_ID=81 SLURM_SUBMIT_DIR=$scratch/rungs sh "$array" 2> rungs/slurm.err ||
    fail "the rungs' task $task: $(cat rungs/slurm.err)"
done
(cd rungs && regrid2x-campaign --summary > summary.out) || fail "the rungs' summary: $(cat rungs/summary.out)"
cmp -s rungs/run.out rungs/summary.out || fail "the Slurm script's summary: $(cat rungs/summary.out)"
exit 0
