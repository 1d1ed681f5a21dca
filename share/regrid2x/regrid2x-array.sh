#!/bin/sh
#SBATCH --job-name=regrid2x
#SBATCH --cpus-per-task=1
#SBATCH --time=00:10:00
#SBATCH --output=slurm-%A_%a.out
# regrid2x-array.sh [--states-per-task K] [LIST]: task I of a Slurm job
# array regrids and checks the states on lines (I - 1) x K + 1 to I x K of
# LIST (states.txt by default; K is 1 by default), in the submit folder:
# one after another, or with GNU parallel over SLURM_CPUS_PER_TASK states at
# once when that is above 1.  Each line is "NNN FOLDER": the state's three
# digits, a blank, its folder, as `regrid2x-campaign --list` writes them,
# beside campaign.list and campaign.id, whose identity every answer carries
# and whose --check-only, --netcdf and --grid the jobs take.
# Refused before any state is run: an index past the list, a states.txt that
# is not the list --list wrote (another LIST: a line that is none of its),
# a line that ends in a carriage return (a list made on another system), a
# line that holds no state, a list that cannot be read, and regrid2x-job or
# GNU parallel not found.  The task ends non-zero unless each of its states
# got its answer.  The task's messages go to standard error (Slurm's output
# file) and to its log, logs/regrid2x-JOBID_TASK.log (logs/ made here),
# where every state's line goes too; a requeued task adds to its log and
# runs its states again.
set -u
me=regrid2x-array.sh
per_task=1
case ${1:-} in
  --states-per-task)
    if [ $# -lt 2 ]; then
      echo "$me: --states-per-task takes a number of states of 1 or more: give it after the option" >&2
      exit 2
    fi
    per_task=$2
    shift 2
    ;;
  --states-per-task=*)
    per_task=${1#*=}
    shift
    ;;
esac
case $per_task in
  '' | *[!0-9]* | 0 | 0*)
    echo "$me: --states-per-task takes a number of states of 1 or more, not '$per_task'" >&2
    exit 2
    ;;
esac
list=${1:-states.txt}
cd "${SLURM_SUBMIT_DIR:-.}" || exit 2
task=${SLURM_ARRAY_TASK_ID:-}
case $task in
  '' | *[!0-9]* | 0 | 0*)
    echo "$me: no task index: run it as a Slurm job array (sbatch --array=1-M)" >&2
    exit 2
    ;;
esac
mkdir -p logs || exit 2
log=logs/regrid2x-${SLURM_ARRAY_JOB_ID:-0}_$task.log
echo "$me: task $task: started $(date '+%Y-%m-%d %H:%M:%S')${SLURM_RESTART_COUNT:+, requeued $SLURM_RESTART_COUNT times}" >> "$log" ||
  exit 2
# A message of the task, in Slurm's output file and in the task's log.
say() {
  echo "$me: task $task: $*" >&2
  echo "$me: task $task: $*" >> "$log"
}
if ! command -v regrid2x-job > /dev/null 2>&1; then
  say "regrid2x-job is not on the PATH (PATH=$PATH): add the tools' folder, as for an interactive shell"
  exit 127
fi
if [ ! -f "$list" ] || [ ! -r "$list" ]; then
  say "the list $list is missing or cannot be read"
  exit 2
fi
# The campaign's list, as --list wrote it: its identity and the jobs'
# options, and its lines as states.txt holds them.
if [ ! -f campaign.id ] || [ ! -r campaign.id ] || [ ! -f campaign.list ] || [ ! -r campaign.list ]; then
  say "campaign.id or campaign.list is missing or cannot be read: make the list with regrid2x-campaign --list"
  exit 2
fi
read -r list_id job_options < campaign.id
case $list_id in
  '' | *[!0-9a-f]*)
    say "campaign.id holds no list's identity: make the list with regrid2x-campaign --list"
    exit 2
    ;;
esac
for option in $job_options; do
  case $option in
    --check-only | --netcdf | --grid=[1-9]*x[1-9]*) ;;
    *)
      say "campaign.id holds no list's identity: make the list with regrid2x-campaign --list"
      exit 2
      ;;
  esac
done
lines_in_list=$(wc -l < "$list")
# Past any list: numbers whose product the shell could not hold.
if [ ${#task} -gt 9 ] || [ ${#per_task} -gt 9 ]; then
  say "the list $list has $lines_in_list lines, none for task $task of $per_task states a task: the array goes past the list"
  exit 2
fi
first=$(((task - 1) * per_task + 1))
last=$((task * per_task))
if [ "$first" -gt "$lines_in_list" ]; then
  say "the list $list has $lines_in_list lines, none from line $first on: the array goes past the list"
  exit 2
fi
if ! lines=$(sed -n "${first},${last}p" "$list"); then
  say "the list $list cannot be read"
  exit 2
fi
cr=$(printf '\r')
n=$first
while IFS= read -r line; do
  case $line in
    *"$cr")
      say "line $n of $list ends in a carriage return (CR): make it a Unix text file (dos2unix $list)"
      exit 2
      ;;
    [0-9][0-9][0-9]' '?*) ;;
    *)
      say "line $n of $list holds no state (NNN FOLDER)"
      exit 2
      ;;
  esac
  n=$((n + 1))
done << LINES
$lines
LINES
listed=$(LC_ALL=C tr '\0' '\n' < campaign.list | LC_ALL=C awk 'NR % 4 == 1 { folder = $0; next }
  NR % 4 == 2 { d = $0; next } NR % 4 == 3 { d = d $0; next } { print d $0 " " folder }') || {
  say "campaign.list cannot be read"
  exit 2
}
# How the list differs from the lines of campaign.list: nothing, or a line
# that says it.  states.txt is that list, line for line; another list
# (the failed states' lines) holds the task's lines among them.
differs=$(printf '%s\n' "$listed" | LC_ALL=C awk -v list="$list" -v whole="$([ "$list" = states.txt ] && echo 1)" -v first="$first" -v last="$last" '
  NR == FNR { line[NR] = $0; known[$0]; n = NR; next }
  { count++ }
  whole && count > n { printf "%s has more lines than the %d of the list that regrid2x-campaign --list wrote (campaign.list)", list, n; bad = 1; exit }
  whole && $0 != line[count] { printf "line %d of %s is \"%s\", and line %d of the list that regrid2x-campaign --list wrote (campaign.list) is \"%s\"", count, list, $0, count, line[count]; bad = 1; exit }
  !whole && count >= first && count <= last && !($0 in known) { printf "line %d of %s, \"%s\", is no line of the list that regrid2x-campaign --list wrote (campaign.list)", count, list, $0; bad = 1; exit }
  END { if (!bad && whole && count < n) printf "%s has %d lines, the list that regrid2x-campaign --list wrote (campaign.list) %d", list, count, n }
' - "$list")
if [ -n "$differs" ]; then
  say "$differs: make the list again with regrid2x-campaign --list, or take its lines as they are"
  exit 2
fi
jobs=${SLURM_CPUS_PER_TASK:-1}
case $jobs in '' | *[!0-9]*) jobs=1 ;; esac
if [ "$jobs" -gt 1 ] && [ "$per_task" -gt 1 ]; then
  # GNU parallel, as the campaign checks it: another program of the name
  # (moreutils') takes none of its options.
  if ! parallel --version 2> /dev/null | head -n 1 | grep -q '^GNU parallel'; then
    say "GNU parallel is not found (the parallel on the PATH, if any, is another program), which runs $jobs states at once"
    exit 127
  fi
fi
# One state of a line, its line and messages into the log; the jobs'
# options are the list's.
run_state='line=$1 log=$2 id=$3; shift 3
digits=${line%% *} folder=${line#* }
rest=${digits#?}
exec regrid2x-job --list-id "$id" "$@" -- "$folder" "${digits%??}" "${rest%?}" "${digits#??}" >> "$log" 2>&1'
status=0
# shellcheck disable=SC2086 # the options are words of their own
if [ "$jobs" -gt 1 ] && [ "$per_task" -gt 1 ]; then
  # Its status: 0, or the number of states whose job failed.
  printf '%s\n' "$lines" |
    parallel --will-cite --quote -j "$jobs" sh -c "$run_state" sh {} "$log" "$list_id" $job_options
  status=$?
else
  while IFS= read -r line; do
    sh -c "$run_state" sh "$line" "$log" "$list_id" $job_options
    ran=$?
    [ "$status" -ne 0 ] || status=$ran
  done << LINES
$lines
LINES
fi
# Each state's answer, of this list.
unanswered=0
while IFS= read -r line; do
  answer=${line#* }/${line%% *}.check.json
  if ! grep -qF -e "\"list\":\"$list_id\"" -- "$answer" 2> /dev/null; then
    say "the state ${line%% *} in ${line#* } got no answer ($answer)"
    unanswered=$((unanswered + 1))
  fi
done << LINES
$lines
LINES
if [ "$unanswered" -gt 0 ] && [ "$status" -eq 0 ]; then
  status=4
fi
exit "$status"
