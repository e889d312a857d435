#!/bin/bash
# The six step programs as processes on a case at the 100k level (level 2: 78k elements whole, 39k
# in half symmetry), one after the other as the wizard runs them, each then timed on its own inputs:
#   perf stat -r $REPS (default 5; task clock, summed over threads), one timed run (elapsed), peak
#   RSS (GNU time), and the same for an empty run (the program refusing at once because its slot is
#   not 0), to subtract.
# usage: run_procs.sh <program folder> <procs_case executable> [work folder] [level=2] [method=1] [half|none]
set -euo pipefail
programs=$(realpath "$1")
case_tool=$(realpath "$2")
work=${3:-$(mktemp -d)}
level=${4:-2}
method=${5:-1}
symmetry=${6:-half}
reps=${REPS:-5}
snap="$work/snapshots"
run="$work/run"
rm -rf "$snap" "$run"
mkdir -p "$snap" "$run"
"$case_tool" make "$run" "$level" "$symmetry"
steps=(pelimo3 fendor3 kestrun3 wobrin3 sarnix3 ulmeta3)
for p in "${steps[@]}"; do
  "$case_tool" control "$run" "$p" "$method"
  mkdir -p "$snap/$p"
  cp -a "$run/." "$snap/$p/"
  (cd "$run" && "$programs/$p")
done
printf '%-9s %12s %12s %12s %12s %10s\n' program task_ms elapsed_ms empty_task empty_elap peak_kB
cd "$run"
for p in "${steps[@]}"; do
  restore="cp -a $snap/$p/. $run/"
  stat_of() {  # task-clock msec and elapsed seconds of perf stat's summary
    perf stat -r "$reps" --pre "$1" -x, -e task-clock -- "$programs/$p" 2>&1 >/dev/null | awk -F, '/task-clock/ {print $1}'
  }
  task=$(stat_of "$restore")
  start=$(date +%s%N); eval "$restore"; "$programs/$p"; end=$(date +%s%N)
  elapsed=$(( (end - start) / 1000000 ))
  eval "$restore"
  peak=$(/usr/bin/time -f %M "$programs/$p" 2>&1 >/dev/null | tail -1)
  refuse="$restore && $case_tool refuse $run $p"
  empty=$(stat_of "$refuse")
  eval "$refuse"
  start=$(date +%s%N); "$programs/$p"; end=$(date +%s%N)
  empty_elapsed=$(( (end - start) / 1000000 ))
  printf '%-9s %12.1f %12d %12.1f %12d %10s\n' "$p" "$task" "$elapsed" "$empty" "$empty_elapsed" "$peak"
done
