#!/usr/bin/env bash
# Times the engine against cat, dbview, pgdbf, python3-dbfread and python3-dbf on one generated archive.
# Usage: bench/dbf/compare/compare.sh BUILD_DIR [WORK_DIR]   (after a build; rows: ZELTO_BENCH_ROWS, 200000)
set -euo pipefail
build=$(cd "${1:?usage: compare.sh BUILD_DIR [WORK_DIR]}" && pwd)
work=${2:-$(mktemp -d)}
here=$(cd "$(dirname "$0")" && pwd)
rows=${ZELTO_BENCH_ROWS:-200000}
table="$work/doc2403.dbf"
[ -f "$table" ] || "$build/bench/dbf/dbf_generate" "$work" doc2403 "$rows"
layout=$(grep -o '"[^"]*"' "$here/../paydoc_layout.cpp" | sed -n '/Z:C1/,/KPROG/p' | tr -d '"\n')

seconds() { local s=$EPOCHREALTIME; "$@" >/dev/null 2>&1; awk -v a="$s" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }'; }
cat "$table" >/dev/null   # cached from here on
echo "file: $table ($(stat -c %s "$table") bytes, $rows rows)"
echo "cat                      $(seconds cat "$table") s"
echo "dbview -b -t             $(seconds dbview -b -t "$table") s"
echo "pgdbf                    $(seconds pgdbf "$table") s"
echo "python3-dbfread grouped  $(seconds /usr/bin/python3 "$here/dbfread_group.py" "$table") s"
rm -f "$work/pyapp.dbf"
echo "python3-dbf 100000 adds  $(seconds /usr/bin/python3 "$here/pydbf_append.py" "$work/pyapp.dbf" "$layout" 100000) s"
ZELTO_BENCH_DIR="$work" "$build/bench/dbf/bench_dbf" --benchmark_min_time=1
