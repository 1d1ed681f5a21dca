#!/bin/sh
#SBATCH --job-name=regrid2x
#SBATCH --cpus-per-task=1
#SBATCH --time=00:10:00
#SBATCH --output=/dev/null
# regrid2x-array.sh [LIST]: task N of a Slurm job array regrids and checks
# the state on line N of LIST (states.txt by default), in the submit folder.
# Each line is "NNN FOLDER": the state's three digits, a blank, its folder.
# An index with no state on its line, a line that ends in a carriage return
# (a list made on another system) and a list that cannot be read are
# refused before anything else; the task's log goes to
# logs/regrid2x-JOBID_TASK.log, logs/ made here.
set -u
list=${1:-states.txt}
cd "${SLURM_SUBMIT_DIR:-.}" || exit 2
task=${SLURM_ARRAY_TASK_ID:-}
case $task in
  '' | *[!0-9]*)
    echo "regrid2x-array.sh: no task index: run it as a Slurm job array (sbatch --array=1-N)" >&2
    exit 2
    ;;
esac
if [ ! -f "$list" ] || [ ! -r "$list" ]; then
  echo "regrid2x-array.sh: task $task: the list $list is missing or cannot be read" >&2
  exit 2
fi
if ! line=$(sed -n "${task}p" "$list"); then
  echo "regrid2x-array.sh: task $task: the list $list cannot be read" >&2
  exit 2
fi
cr=$(printf '\r')
case $line in
  *"$cr")
    echo "regrid2x-array.sh: task $task: line $task of $list ends in a carriage return (CR): make it a Unix text file (dos2unix $list)" >&2
    exit 2
    ;;
esac
case $line in
  [0-9][0-9][0-9]' '?*) ;;
  *)
    echo "regrid2x-array.sh: task $task: line $task of $list holds no state (NNN FOLDER)" >&2
    exit 2
    ;;
esac
digits=${line%% *}
folder=${line#* }
rest=${digits#?}
mkdir -p logs || exit 2
exec regrid2x-job -- "$folder" "${digits%??}" "${rest%?}" "${digits#??}" \
  > "logs/regrid2x-${SLURM_ARRAY_JOB_ID:-0}_$task.log" 2>&1
