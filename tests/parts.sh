#!/usr/bin/env bash
# The README's recipe for a search over N cut into parts: the ranges, GNU
# parallel on this host (-S :) in place of many, and the merge of the
# parts' records with awk; its rows must be one run's over the whole range.
# Usage: tests/parts.sh TOOL [FIRST LAST PARTS]; with no range, 1 to
# 3000000 in 7 parts and the last 10^7 N up to 10^13 in 8, whose bounds
# are past what awk's %d prints.
# Without GNU parallel (moreutils has a parallel of its own, which takes
# other options) it says so and ends with status 77, which ctest counts as
# skipped.
set -euo pipefail
version=$(parallel --version 2>/dev/null || true)
if [[ $version != "GNU parallel"* ]]; then
  echo "skipped: tests/parts.sh (GNU parallel is not installed)"
  exit 77
fi
tool=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

checkparts() {
first=$1
last=$2
parts=$3
for kind in consistency distinct; do
  column=$([[ $kind == consistency ]] && echo 2 || echo 3)
  # The recipe, as the README has it.
  awk -v first="$first" -v last="$last" -v parts="$parts" 'BEGIN {
    size = int((last - first + parts) / parts)
    for (a = first; a <= last; a += size) {
      b = a + size - 1; if (b > last) b = last
      printf "%.0f..%.0f\n", a, b } }' >ranges
  parallel --will-cite -S : --keep-order -a ranges \
    "$tool" --edos={} --records="$kind" -f csv -j 2 >parts.csv
  awk -F, -v column="$column" 'NR == 1 { print; next } $1 == "n" { next }
    { limit = $column; sub(/^at least /, "", limit) }
    limit + 0 >= best { best = limit + 0; print }' parts.csv >merged.csv

  "$tool" --edos="$first..$last" --records="$kind" -f csv >whole.csv
  count=$(($(wc -l <ranges)))
  if ((count < 4)); then
    echo "parts: only $count parts"
    exit 1
  fi
  if ! cmp -s merged.csv whole.csv; then
    echo "parts: the merged $kind records of $count parts are not one run's"
    diff merged.csv whole.csv | head -20
    exit 1
  fi
  echo "parts: the $kind records of $first..$last in $count parts, merged," \
    "are one run's ($(($(wc -l <whole.csv) - 1)) rows)"
done
}

if (($# > 1)); then
  checkparts "$2" "$3" "${4:-7}"
else
  checkparts 1 3000000 7
  checkparts 9999990000001 10000000000000 8
fi
