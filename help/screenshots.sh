#!/usr/bin/env bash
# help/screenshots.sh BUILD_DIR [readme]: remakes the pictures of the real programs, those of the
# help in help/images/ and those of the README in docs/, under Xvfb (no window manager) with the
# project's own tidewire-screenshot; the server's page in a browser with Debian's chromium,
# headless. "readme" remakes only the README's three (and the help's copies of them). Needs
# Xvfb, xdotool and chromium; the device is tidewire-devsim's demo screen.
set -euo pipefail
build=$(cd "${1:?usage: help/screenshots.sh BUILD_DIR [readme]}" && pwd)
readme_only=$([ "${2:-}" = readme ] && echo 1 || echo 0)
root=$(cd "$(dirname "$0")/.." && pwd)
images=$root/help/images
docs=$root/docs
work=$(mktemp -d)
export TIDEWIRE_PREFIX=$work/prefix
mkdir -p "$TIDEWIRE_PREFIX" "$docs"
for lib in libBKRegEdit.so libvt220.so libsocketctrl.so libtidewire_help.so; do
  [ -f "$build/lib/$lib" ] && "$build/bin/tidewire-regsvr" "$build/lib/$lib" >/dev/null
done

pids=()
stop_all() {
  local i
  for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[i]}" 2>/dev/null || true; wait "${pids[i]}" 2>/dev/null || true; done
  pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT

# screen WIDTH HEIGHT: a fresh Xvfb of that size as $DISPLAY.
screen() {
  export DISPLAY=:$((200 + RANDOM % 100))
  Xvfb "$DISPLAY" -screen 0 "${1}x${2}x24" -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return; sleep 0.1; done
  echo "Xvfb did not start" >&2; exit 1
}
# place NAME X Y W H: waits for the window whose title matches NAME, moves and sizes it.
place() {
  local w
  w=$(timeout 60 xdotool search --sync --onlyvisible --name "$1" | head -1) || true
  [ -n "$w" ] || { echo "no window \"$1\" came up" >&2; exit 1; }
  xdotool windowmove "$w" "$2" "$3" windowsize "$w" "$4" "$5"
}
# shot FILE: the whole screen, once what was just done has been painted.
shot() { sleep 2; "$build/bin/tidewire-screenshot" "$1"; echo "$1"; }
# The server's browser door, on for every server started here: its page is the third picture.
token=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
export TIDEWIRE_WEB_FOLDER=$build/bin/web   # the server runs from a copy, away from bin/web
# page_shot FILE: the server's page as Debian's chromium shows it in a window of 800x620. The
# screenshot is taken once the page has loaded, which its first frame usually follows at once; a
# picture of the empty page (a few KB of black) is taken again.
page_shot() {
  local sandbox=() try
  [ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)   # chromium's sandbox refuses root
  for try in 1 2 3 4 5; do
    chromium --headless "${sandbox[@]}" --disable-gpu --hide-scrollbars --window-size=800,620 \
      --screenshot="$1" "http://127.0.0.1:8023/?token=$token" >/dev/null 2>&1 || true
    [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -gt 20000 ] && { echo "$1"; return; }
  done
  echo "chromium showed no screen in $1" >&2; exit 1
}

if [ "$readme_only" -eq 0 ]; then
# The help viewer itself.
screen 900 620
"$build/bin/tidewire-help" "$build/bin/Tidewire Help.chm::/Client.htm" & pids+=($!)
place "Tidewire Help" 0 0 900 620
shot "$images/help-viewer.png"
stop_all
fi

# start_server WIDTH HEIGHT: a screen of that size with the simulated device on COM1 and the
# server, its window 800 wide at the top left.
start_server() {
  screen "$1" "$2"
  "$build/bin/tidewire-devsim" --com COM1 >/dev/null & pids+=($!)
  printf '[Web]\nPort=8023\nAddress=127.0.0.1\nToken=%s\n' "$token" >"$TIDEWIRE_PREFIX/server.ini"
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
  place '^Tidewire - Server' 0 0 800 "$2"
}
# start_client X: the client connected to the server, its window 800 wide at X.
start_client() {
  "$build/bin/BKVT100" 127.0.0.1 & pids+=($!)
  place '^Tidewire - Client' "$1" 0 800 620
}

# The server with a client beside it.
if [ "$readme_only" -eq 0 ]; then
start_server 1600 620
start_client 800
shot "$images/overview.png"
stop_all
fi

# The server alone; its connection list with the client that is connected and one that has just
# left; its Serial Comm Setup.
start_server 800 620
shot "$docs/server-window.png"
cp "$docs/server-window.png" "$images/server.png"
start_client 0
shot "$docs/client-window.png"
page_shot "$docs/web-viewer.png"
cp "$docs/web-viewer.png" "$images/web-viewer.png"
[ "$readme_only" -eq 1 ] && exit 0
xdotool windowmove "$(xdotool search --onlyvisible --name '^Tidewire - Client' | head -1)" 2000 0  # off the screen, still connected
(exec 3<>/dev/tcp/127.0.0.1/5023; sleep 1)   # a client that connects and closes again
server=$(xdotool search --onlyvisible --name '^Tidewire - Server' | head -1)
xdotool windowfocus --sync "$server" key alt+i key c
list=$(xdotool search --sync --onlyvisible --name '^Connection List$' | head -1)
xdotool windowmove "$list" 150 150
shot "$images/connection-list.png"
# Two clicks on the right of its horizontal scroll bar bring the Port, Sent and Queued columns in.
xdotool mousemove 540 318 click 1 sleep 0.3 click 1
shot "$images/connection-list-counts.png"
xdotool windowfocus --sync "$list" key Escape
xdotool windowfocus --sync "$server" key alt+s key c
xdotool search --sync --onlyvisible --name "Serial Comm Setup" >/dev/null
shot "$images/serial-setup.png"
