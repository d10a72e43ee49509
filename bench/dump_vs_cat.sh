#!/usr/bin/env bash
# Timed run (not in CI): `varnex-cli dump --results` of a large SRS file
# (60 devices x 6 channels, 16 harmonics, 200 calculations) against `cat` of
# the same file, both whole processes writing into /dev/null, hot cache.
# Each command runs in RUNS batches (default 15) of 10 runs, alternating;
# prints the median wall time of one run of each, their ratio, and the same
# of `varnex-cli --help` (the cost of starting the program at all) and of
# `/bin/true` (the cost of starting any process from the shell on this machine).
# A batch is timed as a whole, so the clock's own processes do not count.
#   bench/dump_vs_cat.sh [BUILD_DIR] [WORKDIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
WORK=${2:-/tmp/varnex_bench_dump}
RUNS=${3:-15}
CLI=$BUILD/src/cli/varnex-cli
GEN=$BUILD/tools/gen_survey/varnex-gen-survey
FILE=$WORK/L101_01.SRS

if [ ! -f "$FILE" ]; then
  "$GEN" "$WORK" --devices 60 --cals 200 --files 1 --wave spread --no-smt >/dev/null
fi
[ -f "$FILE" ] || { echo "cannot generate $FILE" >&2; exit 1; }

# Microseconds of one run of the command (mean of a batch of 10), its
# output into /dev/null.
us() {
  local t0 t1
  t0=$(date +%s%N)
  for _ in 1 2 3 4 5 6 7 8 9 10; do "$@" >/dev/null; done
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 10000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f", m / 1000 }'; }

# Warm the cache and the binaries.
cat "$FILE" >/dev/null
"$CLI" dump --results "$FILE" >/dev/null

: >"$WORK/cat.txt"
: >"$WORK/dump.txt"
: >"$WORK/start.txt"
: >"$WORK/true.txt"
for _ in $(seq "$RUNS"); do
  us cat "$FILE" >>"$WORK/cat.txt"
  us "$CLI" dump --results "$FILE" >>"$WORK/dump.txt"
  us "$CLI" --help >>"$WORK/start.txt"
  us /bin/true >>"$WORK/true.txt"
done

CAT=$(median <"$WORK/cat.txt")
DUMP=$(median <"$WORK/dump.txt")
START=$(median <"$WORK/start.txt")
TRUE=$(median <"$WORK/true.txt")
echo "file: $FILE ($(stat -c %s "$FILE") bytes), $RUNS batches of 10 runs each, medians of one run:"
echo "cat FILE > /dev/null:                      $CAT ms"
echo "varnex-cli dump --results FILE > /dev/null: $DUMP ms"
echo "varnex-cli --help > /dev/null:             $START ms"
echo "/bin/true (starting a process at all):     $TRUE ms"
awk -v d="$DUMP" -v c="$CAT" 'BEGIN { printf "ratio dump / cat: %.2f\n", d / c }'
