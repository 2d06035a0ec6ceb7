#!/usr/bin/env bash
# Runs the app window against the dev server (started as scripts/run-demo starts it) with the
# sensors replaying a walk of the sample campus, signed in as the demo user, under the current
# X display, and carries out a plan: one action per line.
#   waitfor TEXT   wait (up to 2 min) until the program's console shows TEXT
#   sleep S        wait S seconds
#   click X Y      click at window point X,Y (the window sits at the screen's corner)
#   type TEXT      type TEXT into the focused field
#   key NAME       press a key (xdotool's names: Return, Escape, …)
#   shot NAME      copy the window's next picture (written every 2 s) to OUT/NAME.png
# The console goes to OUT/app.out, each line also with the seconds since the start in
# OUT/app.timed. Example, under Xvfb:
#   xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" env QT_QPA_PLATFORM=xcb \
#     tools/windowcheck/drive.sh build/asan OUT tools/windowcheck/locate.plan \
#     traces/scenario-outdoor-and-back.ndjson 4 60
set -u
[ $# -ge 5 ] || { echo "usage: drive.sh BUILD_DIR OUT PLAN TRACE SPEED [SECONDS]" >&2; exit 2; }
build=$1; out=$2; plan=$3; trace=$4; speed=$5; seconds=${6:-120}
for exe in "$build/tools/devserver/quorvane-devserver" "$build/shell/quorvane"; do
  [ -x "$exe" ] || { echo "drive.sh: $exe is not built" >&2; exit 1; }
done
mkdir -p "$out"
work=$(mktemp -d)
start=$(date +%s.%N)
elapsed() { echo "$(date +%s.%N) - $start" | bc | cut -c1-6; }

QVN_CAMPUS_DIR="$build/campus" "$build/tools/devserver/quorvane-devserver" --port 0 --auth-mode both \
  --announce-every 1 --occupancy-every 5 >"$work/server.out" 2>"$work/server.err" &
server=$!
port=
for _ in $(seq 1 100); do
  port=$(sed -n 's/^QVN_DEVSERVER_PORT=//p' "$work/server.out")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "drive.sh: the dev server did not start" >&2; kill "$server"; exit 1; }
# A settings and runtime folder of its own: another instance's window would take the start over.
mkdir -p "$work/config/quorvane" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
cp "$build/campus/app-config.ini" "$work/config/quorvane/config.ini"
env -u DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  XDG_RUNTIME_DIR="$work/runtime" \
  QVNApiBaseURL="http://127.0.0.1:$port" QVNRoomInfoBaseURL="http://127.0.0.1:$port/roominfo" \
  QVN_DEMO_USER=ada QVN_DEMO_PASSWORD=tavrin-demo-2026 QVN_CAMPUS_DIR="$build/campus" \
  ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0 \
  "$build/shell/quorvane" --replay "$build/campus/$trace" --speed "$speed" --share-presence --demo-friends \
  --screenshot "$out/window.png" --seconds "$seconds" >"$out/app.out" 2>"$out/app.err" &
app=$!
(tail -F --pid=$app "$out/app.out" 2>/dev/null | while IFS= read -r line; do
  echo "$(elapsed) $line"
done >"$out/app.timed") &
timed=$!

while read -r cmd arg rest; do
  case "$cmd" in
    waitfor)
      text="$arg${rest:+ $rest}"
      for _ in $(seq 1 600); do grep -qF -- "$text" "$out/app.out" && break; sleep 0.2; done
      echo "$(elapsed) seen: $text" ;;
    sleep) sleep "$arg" ;;
    click) echo "$(elapsed) click $arg $rest"; xdotool mousemove "$arg" $rest click 1 ;;
    type) echo "$(elapsed) type $arg${rest:+ $rest}"; xdotool type --delay 60 -- "$arg${rest:+ $rest}" ;;
    key) echo "$(elapsed) key $arg"; xdotool key "$arg" ;;
    shot)
      sleep 2.2
      cp "$out/window.png" "$out/$arg.png" && echo "$(elapsed) picture $out/$arg.png" ;;
    "" | \#*) ;;
    *) echo "drive.sh: unknown action $cmd" >&2 ;;
  esac
done <"$plan"
wait "$app"
wait "$timed"
kill "$server"
wait "$server" 2>/dev/null
rm -rf "$work"
