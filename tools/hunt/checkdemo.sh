#!/bin/sh
# The demo hunt against a dev server of its own, on the hunt walk through the positioning stack:
# a list near HG, sightings the server counted, the target warming up to very close, a valid
# placement at its true place with points, the last upload after stop, the same session after
# a second start; then a script with a bad third line stops there with exit 2 and its number.
set -eu
hunt=$1 server=$2 campus=$3 script=$4 work=$5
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
walk="$campus/traces/hunt-HG.ndjson"
QVN_DEVSERVER_ADMIN_SECRET="$secret" "$hunt" --api "http://127.0.0.1:$port" --user ada script "$script" --trace "$walk" --clock virtual >"$work/hunt.out"
grep -q '"cmd":"start".*"items":\([1-9]\|1[0-2]\),' "$work/hunt.out"
grep -q '"position":{"level":"QHV.HG.E"' "$work/hunt.out"
grep -q '"advice":"You.re very close' "$work/hunt.out"
grep -q '"cmd":"place".*"verdict":{"message":"[^"]*","valid":true}' "$work/hunt.out"
grep '"cmd":"place"' "$work/hunt.out" | grep -q '"awards":\["'
grep -q '"cmd":"leaderboard".*"leaderboard":\[{"id":"' "$work/hunt.out"
# Sent before the placement, and more after the stop's last upload.
before=$(sed -n 's/.*"cmd":"place".*"sent":\([0-9]*\).*/\1/p' "$work/hunt.out")
after=$(sed -n 's/.*"cmd":"stop".*"sent":\([0-9]*\).*/\1/p' "$work/hunt.out" | head -n 1)
[ "$before" -gt 0 ] && [ "$after" -gt "$before" ]
# What the server stored of the session is what the hunt counted as sent, and one placement.
last=$(sed -n 's/.*"sent":\([0-9]*\).*/\1/p' "$work/hunt.out" | tail -n 1)
grep -q "^{\"server\":{\"placements\":1,\"sightings\":$last}}\$" "$work/hunt.out"
sessions=$(sed -n 's/.*"session":"\([^"]*\)".*/\1/p' "$work/hunt.out" | sort -u | wc -l)
[ "$sessions" -eq 1 ]
printf '["start"]\n# a comment\n["wait", "long"]\n' >"$work/bad.ndjson"
status=0
"$hunt" --api "http://127.0.0.1:$port" --user ada script "$work/bad.ndjson" --trace "$walk" --clock virtual \
  >/dev/null 2>"$work/bad.err" || status=$?
[ "$status" -eq 2 ]
grep -q 'line 3: wait needs a number' "$work/bad.err"
echo "demo hunt checked"
