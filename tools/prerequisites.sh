#!/bin/sh
# The build's own prerequisite beyond CMake and the compiler: Ninja, the
# generator of every preset, which the configure step needs before it can
# install anything else.  As root it is installed with apt-get; anyone else
# is told the one line to run.
set -eu
command -v ninja >/dev/null 2>&1 && exit 0
if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null 2>&1; then
  echo "the build needs Ninja; run:" >&2
  echo "  sudo apt-get install -y ninja-build" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends ninja-build ||
  { apt-get update && apt-get install -y --no-install-recommends ninja-build; }
