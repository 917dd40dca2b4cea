#!/usr/bin/env bash
# Runs every job command of bench/ once on a tiny input and checks what it leaves.
# Usage: jobs_smoke.sh <folder of the bench programs>
set -euo pipefail
bin=$1
PATH=$PATH:/usr/sbin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Repair: a two-second recording cut inside its movi list, no index.
ffmpeg -v error -y -f lavfi -i testsrc2=size=160x120:rate=10 -f lavfi -i sine -t 2 -c:v mjpeg \
    -c:a pcm_s16le "$work/whole.avi"
head -c "$(($(stat -c %s "$work/whole.avi") - 3000))" "$work/whole.avi" >"$work/damaged.avi"
"$bin/bench_job_repair" "$work/damaged.avi" "$work/repaired.avi" || fail "repair"
frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 \
    "$work/repaired.avi")
[ "$frames" -ge 15 ] || fail "repair kept $frames frames"
"$bin/bench_cache" sync "$work/repaired.avi" || fail "cache sync"
"$bin/bench_cache" evict "$work/damaged.avi" || fail "cache evict"
if "$bin/bench_cache" evict "$work/missing" 2>/dev/null; then fail "cache on a missing file"; fi

# Format and format with pre-allocated files, both checked by fsck.fat.
truncate -s 64M "$work/format.img"
"$bin/bench_job_format" "$work/format.img" 1 | grep -q '^bytes written: [1-9]' || fail "format"
fsck.fat -n "$work/format.img" >/dev/null || fail "fsck.fat after format"
truncate -s 4G "$work/card.img"
report=$("$bin/bench_job_preallocate" "$work/card.img" 304 16) || fail "preallocate"
grep -q '^own seconds: [0-9]' <<<"$report" || fail "preallocate's own time: $report"
fsck.fat -n "$work/card.img" >/dev/null || fail "fsck.fat after preallocate"

# SHA-1 as sha1sum prints it.
head -c 100000 /dev/urandom >"$work/file.bin"
[ "$("$bin/bench_job_sha1" "$work/file.bin" | cut -c1-40 | tr A-F a-f)" = "$(sha1sum "$work/file.bin" | cut -c1-40)" ] ||
    fail "sha1"
# Telemetry of the repaired recording once it has a trailer: the samples found, few bytes read.
cp "$work/whole.avi" "$work/telemetry.avi"
"$bin/bench_job_telemetry" append "$work/telemetry.avi" || fail "telemetry append"
report=$("$bin/bench_job_telemetry" "$work/telemetry.avi") || fail "telemetry load"
grep -q '^sensor samples: 600$' <<<"$report" || fail "telemetry: $report"
read_bytes=$(sed -n 's/^bytes read: //p' <<<"$report")
[ "$read_bytes" -gt 0 ] && [ "$read_bytes" -lt "$(stat -c %s "$work/telemetry.avi")" ] || fail "telemetry read $read_bytes bytes"
# Saves into a folder of many files and into an empty one: each lands, nothing else is left.
"$bin/bench_job_writes" make "$work/full" 300 || fail "writes make"
"$bin/bench_job_writes" write "$work/full" 30 | grep -q '^writes: 30$' || fail "writes into a full folder"
"$bin/bench_job_writes" write "$work/empty" 30 | grep -q '^files in the folder: 0$' || fail "writes into an empty folder"
[ "$(ls -A "$work/full" | wc -l)" -eq 310 ] && [ "$(ls -A "$work/empty" | wc -l)" -eq 10 ] || fail "writes left files"

# The rounds of bench/run: every command first, in the middle and last equally often, steps joined by
# "&&" run without a shell (the second step of a failed first never runs), redirections honoured, and
# a job's own time read from its output.
rounds=$(dirname "$0")/../../bench/rounds.py
python3 "$rounds" "$work/rounds.json" 4 1 "echo prepared >>$work/prepared" \
    ours "sh -c 'echo own seconds: 0.25; echo ours >>$work/ran'" \
    quiet "sh -c 'echo to the file; echo quiet >>$work/ran' >$work/quiet.txt 2>&1" \
    failing "false && sh -c 'echo never >>$work/ran'" 2>/dev/null || fail "rounds"
python3 - "$work/rounds.json" <<'PY' || fail "rounds: $(cat "$work/rounds.json")"
import json, sys
data = json.load(open(sys.argv[1]))
orders = data["orders"]
assert len(orders) == 6, orders  # 4 rounds asked, rounded up to a multiple of three commands
for place in range(3):
    column = sorted(o[place] for o in orders)
    assert column == sorted(["ours", "quiet", "failing"] * 2), (place, column)
names = [r["command"] for r in data["results"]]
assert names == ["ours", "ours (own)", "quiet", "failing"], names
assert data["results"][1]["times"] == [0.25] * 6, data["results"][1]
assert len(data["failures"]) == 7 and all("failing" in f for f in data["failures"]), data["failures"]  # warm-up too
assert data["busy"] == 1 and len(data["loads"]) == 6
PY
[ "$(sort "$work/ran" | uniq -c | tr -s ' ')" = "$(printf ' 7 ours\n 7 quiet')" ] || fail "rounds ran: $(cat "$work/ran")"
[ "$(wc -l <"$work/prepared")" -eq 21 ] || fail "rounds prepared $(wc -l <"$work/prepared") times"
[ "$(cat "$work/quiet.txt")" = "to the file" ] || fail "rounds redirection"

echo "all job commands ran"
