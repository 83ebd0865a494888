#!/usr/bin/env bash
# Fuzzes database files for SECONDS (default 300), building the target first
# when needed. The seeds are written by our own writer into build-fuzz/fuzz/seeds;
# the growing corpus and any crash inputs stay in build-fuzz/fuzz (out of the
# tree). Further arguments go to libFuzzer (e.g. -jobs=4 -workers=4).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${ZR_BUILD_FUZZ:-$root/build-fuzz}
seconds=${1:-300}
[ $# -gt 0 ] && shift

"$here/build.sh" >/dev/null
bin=$build/tests/fuzz/zdb_fuzz
work=$build/fuzz
mkdir -p "$work/corpus" "$work/crashes"
rm -rf "$work/seeds"
"$bin" --write-seeds "$work/seeds"

# The largest seeds are a few 64 KiB pages; allow mutations to grow them somewhat.
largest=$(find "$work/seeds" -type f -printf '%s\n' | sort -n | tail -n 1)
max_len=$(( largest + largest / 2 ))

# Work files of the runs (removed at the end, also those a crash left).
export ZDB_FUZZ_TMP
ZDB_FUZZ_TMP=$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}" )/zdb_fuzz-run-$$
trap 'rm -rf "$ZDB_FUZZ_TMP"' EXIT

cd "$work"
"$bin" -max_total_time="$seconds" -max_len="$max_len" \
     -rss_limit_mb=3072 -malloc_limit_mb=1024 -timeout=30 \
     -artifact_prefix="$work/crashes/" -print_final_stats=1 "$@" \
     "$work/corpus" "$work/seeds"
