#!/bin/sh
#SBATCH --job-name=regrid2x
#SBATCH --cpus-per-task=1
#SBATCH --time=00:10:00
# regrid2x-array.sh [--states-per-task K] [LIST]: task I of a Slurm job
# array regrids and checks the states on lines (I - 1) x K + 1 to I x K of
# LIST (states.txt by default; K is 1 by default), in the submit folder:
# one after another, or with GNU parallel over SLURM_CPUS_PER_TASK states at
# once when that is above 1.  Each line is "NNN FOLDER": the state's three
# digits, a blank, its folder, as `regrid2x-campaign --list` writes them.
# Refused before any state is run: an index past the list, a line that
# ends in a carriage return (a list made on another system), a line that
# holds no state, and a list that cannot be read.  The task's messages go to standard error (Slurm's output file) and
# to its log, logs/regrid2x-JOBID_TASK.log (logs/ made here), where every
# state's line goes too.
set -u
me=regrid2x-array.sh
per_task=1
case ${1:-} in
  --states-per-task)
    per_task=${2:-}
    shift 2 2> /dev/null || shift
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
: > "$log" || exit 2
# A message of the task, in Slurm's output file and in the task's log.
say() {
  echo "$me: task $task: $*" >&2
  echo "$me: task $task: $*" >> "$log"
}
if [ ! -f "$list" ] || [ ! -r "$list" ]; then
  say "the list $list is missing or cannot be read"
  exit 2
fi
first=$(((task - 1) * per_task + 1))
last=$((task * per_task))
if ! lines=$(sed -n "${first},${last}p" "$list"); then
  say "the list $list cannot be read"
  exit 2
fi
if [ -z "$lines" ]; then
  say "the list $list has $(wc -l < "$list") lines, none from line $first on: the array goes past the list"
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
# One state of a line, its line and messages into the log.
run_state='line=$1 log=$2
digits=${line%% *} folder=${line#* }
rest=${digits#?}
exec regrid2x-job -- "$folder" "${digits%??}" "${rest%?}" "${digits#??}" >> "$log" 2>&1'
jobs=${SLURM_CPUS_PER_TASK:-1}
case $jobs in '' | *[!0-9]*) jobs=1 ;; esac
if [ "$jobs" -gt 1 ] && [ "$per_task" -gt 1 ]; then
  if ! command -v parallel > /dev/null 2>&1; then
    say "GNU parallel is not found, which runs $jobs states at once"
    exit 127
  fi
  # Its status: 0, or the number of states whose job failed.
  printf '%s\n' "$lines" | parallel --will-cite --quote -j "$jobs" sh -c "$run_state" sh {} "$log"
  exit $?
fi
status=0
while IFS= read -r line; do
  sh -c "$run_state" sh "$line" "$log"
  ran=$?
  [ "$status" -ne 0 ] || status=$ran
done << LINES
$lines
LINES
exit "$status"
