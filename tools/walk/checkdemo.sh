#!/bin/sh
# The demo walk against a dev server of its own: the detour closes the first session as
# "rerouted", the second finishes "completed" with the server's summary, both with camera
# records; the same script on the sample campus's hunt walk trace records the trace's
# pedometer and beacon windows through the location stack's sensors, its stops counted by the
# trace's steps; then a script with a bad third line stops there with exit 2 and the line's
# number, and an unreadable trace is a usage error.
set -eu
walk=$1 server=$2 campus=$3 script=$4 work=$5
mkdir -p "$work"
QVN_CAMPUS_DIR="$campus" "$server" --port 0 --admin >"$work/server.out" 2>"$work/server.err" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
port=
for _ in $(seq 1 200); do
  port=$(sed -n 's/^QVN_DEVSERVER_PORT=//p' "$work/server.out")
  [ -n "$port" ] && break
  sleep 0.1
done
secret=$(sed -n 's/^QVN_DEVSERVER_ADMIN_SECRET=//p' "$work/server.out")
QVN_DEVSERVER_ADMIN_SECRET="$secret" "$walk" --api "http://127.0.0.1:$port" --user ada --ar synthetic \
  script "$script" >"$work/walk.out"
grep -q '"status":"rerouted"' "$work/walk.out"
grep -q '"status":"completed"' "$work/walk.out"
grep -q '"cmd":"finish".*"phase":"finished".*"summary":"' "$work/walk.out"
grep -q '"arkit_pose":[1-9]' "$work/walk.out"
grep -q '"ocr_anchors":1' "$work/walk.out"
QVN_DEVSERVER_ADMIN_SECRET="$secret" "$walk" --api "http://127.0.0.1:$port" --user ada --ar synthetic \
  --trace "$campus/traces/hunt-HG.ndjson" script "$script" >"$work/trace.out"
# Three metres on the trace's pedometer before the first tap, at least.
grep '"cmd":"walk"' "$work/trace.out" | head -1 | grep -q '"walked":[3-9]'
# The trace's steps, and the camera following them, bring the walker to the first stop.
grep '"cmd":"walk"' "$work/trace.out" | sed -n 2p | grep -q '"suggestsArrival":true'
grep -q '"beacon_scans":[1-9]' "$work/trace.out"
grep -q '"pedometer":[1-9]' "$work/trace.out"
grep -q '"cmd":"finish".*"phase":"finished".*"summary":"' "$work/trace.out"
printf '["plan", {"level": "QHV.HG.E"}]\n# a comment\n["walk", "far"]\n' >"$work/bad.jsonl"
status=0
"$walk" --api "http://127.0.0.1:$port" --user ada script "$work/bad.jsonl" >/dev/null 2>"$work/bad.err" || status=$?
[ "$status" -eq 2 ]
grep -q 'line 3: walk needs a number' "$work/bad.err"
status=0
"$walk" --api "http://127.0.0.1:$port" --user ada --trace "$work/bad.jsonl" script "$script" >/dev/null \
  2>"$work/badtrace.err" || status=$?
[ "$status" -eq 2 ]
grep -q 'cannot replay' "$work/badtrace.err"
echo "demo walk checked"
