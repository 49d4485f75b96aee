# shellcheck shell=bash
# Sourced by scripts/run.sh and .ci/run: finds which Debian packages a step
# needs that the machine lacks, and installs them when it may (as root, on a
# system with apt-get); otherwise it names the one line that installs them.
#
# missing_packages CHECK:PACKAGE...   prints the packages whose check fails; a
#                                     check is a command name, or a path (it
#                                     holds a /) that must exist
# install_packages PACKAGE...         installs them, or prints the install
#                                     line and returns 1
# require_packages CHECK:PACKAGE...   both: returns 1 when any is still missing

missing_packages() {
  local entry check package
  for entry in "$@"; do
    check=${entry%%:*}
    package=${entry#*:}
    if [[ $check == */* ]]; then
      [ -e "$check" ] || echo "$package"
    else
      command -v "$check" >/dev/null 2>&1 || echo "$package"
    fi
  done
}

install_packages() {
  [ $# -gt 0 ] || return 0
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    export DEBIAN_FRONTEND=noninteractive
    if [ -z "${prerequisites_updated:-}" ]; then
      apt-get update -q && prerequisites_updated=1
    fi
    apt-get install -y -q --no-install-recommends "$@" && return 0
  fi
  echo "Missing: $*. Install them with:"
  echo "    sudo apt-get install $*"
  return 1
}

require_packages() {
  local missing
  mapfile -t missing < <(missing_packages "$@")
  install_packages "${missing[@]}"
}

# What building the programs needs.
build_prerequisites=(cmake:cmake c++:g++ make:make /usr/include/png.h:libpng-dev)
