# Shared set-up of ./run and ./test: install the Debian packages that are
# missing (nothing when all are there), then configure and build into build/.
# Sourced, not run: the caller sets PACKAGES and CMAKE_ARGS first.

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

# Configure once; later runs only rebuild what changed. Options passed in
# CMAKE_ARGS are applied when they differ from the cached ones.
configure_and_build() {
  local build_dir=$1; shift
  local targets=("$@")
  local arg key value stale=0
  [ -f "$build_dir/build.ninja" ] || stale=1
  for arg in "${CMAKE_ARGS[@]}"; do
    key=${arg#-D}; value=${key#*=}; key=${key%%=*}
    grep -qx "${key}:[A-Z]*=${value}" "$build_dir/CMakeCache.txt" 2>/dev/null || stale=1
  done
  if [ "$stale" -eq 1 ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${CMAKE_ARGS[@]}" >/dev/null
  fi
  if [ "${#targets[@]}" -gt 0 ]; then
    cmake --build "$build_dir" --target "${targets[@]}"
  else
    cmake --build "$build_dir"
  fi
}
