#!/usr/bin/env bash
# help/screenshots.sh BUILD_DIR: remakes the pictures in help/images/ from the real programs
# under Xvfb (no window manager), with the project's own tidewire-screenshot. Needs Xvfb, xdotool
# and xterm; the device is tidewire-devsim's demo screen.
set -euo pipefail
build=$(cd "${1:?usage: help/screenshots.sh BUILD_DIR}" && pwd)
images=$(cd "$(dirname "$0")" && pwd)/images
work=$(mktemp -d)
export TIDEWIRE_PREFIX=$work/prefix
mkdir -p "$TIDEWIRE_PREFIX"
for lib in libBKRegEdit.so libvt220.so libtidewire_help.so; do
  [ -f "$build/lib/$lib" ] && "$build/bin/tidewire-regsvr" "$build/lib/$lib" >/dev/null
done

pids=()
cleanup() {
  local i
  for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[i]}" 2>/dev/null || true; wait "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# screen WIDTH HEIGHT: a fresh Xvfb of that size as $DISPLAY.
screen() {
  export DISPLAY=:$((200 + RANDOM % 100))
  Xvfb "$DISPLAY" -screen 0 "${1}x${2}x24" -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return; sleep 0.1; done
  echo "Xvfb did not start" >&2; exit 1
}
# place NAME X Y W H: waits for the window named NAME, moves and sizes it.
place() {
  local w
  w=$(xdotool search --sync --onlyvisible --name "$1" | head -1)
  xdotool windowmove "$w" "$2" "$3" windowsize "$w" "$4" "$5"
}
shot() { sleep 1.5; "$build/bin/tidewire-screenshot" "$images/$1"; echo "$images/$1"; }
stop_screen() { cleanup_pids=("${pids[@]}"); pids=(); for p in "${cleanup_pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done; }

# The help viewer itself.
screen 900 620
"$build/bin/tidewire-help" "$build/bin/Tidewire Help.chm::/Client.htm" & pids+=($!)
place "Tidewire Help" 0 0 900 620
shot help-viewer.png
stop_screen

# start_server WIDTH HEIGHT: a screen of that size with the simulated device and the server.
start_server() {
  screen "$1" "$2"
  "$build/bin/tidewire-devsim" --com COM1 >/dev/null & pids+=($!)
  for _ in $(seq 100); do [ -e "$TIDEWIRE_PREFIX/ports/COM1" ] && break; sleep 0.1; done
  cp "$build/bin/BKVT100Serv" "$work/BKVT100Serv"   # its BKCCfg.dat goes beside it, in $work
  "$work/BKVT100Serv" & pids+=($!)
  for try in $(seq 100); do
    (exec 3<>/dev/tcp/127.0.0.1/5023) 2>/dev/null && break
    # The first start's "Configuration file not found" box: answered.
    [ $((try % 10)) -eq 0 ] && for w in $(xdotool search --name '^Tidewire$' 2>/dev/null); do
      xdotool windowfocus --sync "$w" key Return 2>/dev/null || true; done
    sleep 0.1
  done
  place "Server" 0 0 "$3" "$2"
}

# The server with a client beside it.
start_server 1280 620 700
if [ -x "$build/bin/BKVT100" ]; then
  "$build/bin/BKVT100" & pids+=($!)
  place "BKVT100|Tidewire Client" 700 0 580 620
else
  xterm -T "Client" -geometry 72x36 -e socat - TCP:127.0.0.1:5023 & pids+=($!)
  place "^Client$" 705 0 575 620
fi
shot overview.png
stop_screen

# The server alone, then its Serial Comm Setup.
start_server 900 620 900
shot server.png
xdotool key alt+s key c
xdotool search --sync --onlyvisible --name "Serial Comm Setup" >/dev/null
shot serial-setup.png
