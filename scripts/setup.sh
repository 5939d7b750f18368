# Shared set-up of ./run and ./test: install the Debian packages that are
# missing (nothing when all are there), then configure with one of the
# presets of CMakePresets.json and build. Sourced, not run: the caller
# passes its packages to install_packages and its preset to
# configure_and_build.

set -euo pipefail

BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev fonts-dejavu-core)

missing_packages() {
  local pkg
  for pkg in "$@"; do
    if [ "$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null)" != "installed" ]; then
      printf '%s\n' "$pkg"
    fi
  done
}

install_packages() {
  local missing
  mapfile -t missing < <(missing_packages "$@")
  [ "${#missing[@]}" -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Missing packages (${missing[*]}) and no sudo to install them." >&2; exit 1; }
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures with PRESET (a quarter of a second when nothing changed: the
# cache is kept, and options the preset does not name keep their values),
# then rebuilds what changed in BUILD-DIR, all targets or the ones named.
#   configure_and_build PRESET BUILD-DIR [TARGET...]
configure_and_build() {
  local preset=$1 build_dir=$2; shift 2
  local targets=("$@")
  cmake --preset "$preset" >/dev/null
  if [ "${#targets[@]}" -gt 0 ]; then
    cmake --build "$build_dir" --target "${targets[@]}"
  else
    cmake --build "$build_dir"
  fi
}
