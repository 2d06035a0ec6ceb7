#!/usr/bin/env bash
# Runs the app window on the dev server with a replayed walk under the current X display and
# performs the actions of a plan file: lines "sleep S", "click X Y", "type TEXT", "key K",
# "shot NAME" (copies the window's last picture), "xshot NAME" (forces a fresh picture first).
set -u
build=/work/wt/navwindow/build/asan
out=$1; plan=$2; trace=$3; speed=$4; seconds=${5:-120}
mkdir -p "$out"
work=$(mktemp -d)
QVN_CAMPUS_DIR="$build/campus" "$build/tools/devserver/quorvane-devserver" --port 0 --auth-mode both >"$work/server.out" 2>"$work/server.err" &
server=$!
for _ in $(seq 1 100); do port=$(sed -n 's/^QVN_DEVSERVER_PORT=//p' "$work/server.out"); [ -n "$port" ] && break; sleep 0.1; done
echo "server on $port"
mkdir -p "$work/config/quorvane" "$work/data"
cp "$build/campus/app-config.ini" "$work/config/quorvane/config.ini"
env -u DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  QVNApiBaseURL="http://127.0.0.1:$port" QVNRoomInfoBaseURL="http://127.0.0.1:$port/roominfo" \
  QVN_DEMO_USER=ada QVN_DEMO_PASSWORD=tavrin-demo-2026 QVN_CAMPUS_DIR="$build/campus" \
  ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0 \
  "$build/shell/quorvane" --replay "$build/campus/$trace" --speed "$speed" --share-presence \
  --screenshot "$out/window.png" --seconds "$seconds" >"$out/app.out" 2>"$out/app.err" &
app=$!
while read -r cmd arg rest; do
  case "$cmd" in
    sleep) sleep "$arg" ;;
    click) xdotool mousemove "$arg" $rest click 1 ;;
    type) xdotool type --delay 60 "$arg${rest:+ $rest}" ;;
    key) xdotool key "$arg" ;;
    shot) sleep 2.2; cp "$out/window.png" "$out/$arg.png"; echo "shot $arg at $(date +%T)" ;;
    ""|\#*) ;;
  esac
done <"$plan"
wait $app
kill $server; wait $server 2>/dev/null
rm -rf "$work"
