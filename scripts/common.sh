# Shared by scripts/demo, scripts/test and scripts/bench: install what is missing, configure, build.
# Sourced, not run.

TIDEWIRE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TIDEWIRE_PACKAGES="qt6-base-dev libsqlite3-dev libgtest-dev googletest cmake ninja-build g++ clang
  libclang-rt-14-dev pkg-config fp-utils libchm-dev socat ser2net vttest xvfb xdotool x11-apps xterm
  xauth procps fonts-dejavu-core fonts-liberation2 iproute2 lintian dpkg-dev file man-db
  dbus-daemon at-spi2-core libatspi2.0-dev dialog python3-serial telnet qt6-websockets-dev chromium openssl
  libavahi-client-dev avahi-daemon avahi-utils"

# Installs the Debian packages that are not there yet (as root; otherwise prints the apt-get line).
tidewire_install_packages() {
  local missing=() p
  for p in $TIDEWIRE_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
}

# tidewire_build DIR [cmake options...]: configure (once) and build into DIR.
tidewire_build() {
  local dir=$1; shift
  cmake -S "$TIDEWIRE_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}

# tidewire_register_components BUILD_DIR: registers every component of the build into the
# current $TIDEWIRE_PREFIX.
tidewire_register_components() {
  local build=$1 lib
  for lib in libBKRegEdit.so libvt220.so libsocketctrl.so libtidewire_help.so; do
    if [ -f "$build/lib/$lib" ]; then
      "$build/bin/tidewire-regsvr" "$build/lib/$lib"
    fi
  done
}
