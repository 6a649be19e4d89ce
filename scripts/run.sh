#!/usr/bin/env bash
# Installs what is missing, builds the programs, sets up the catalogue's home folder when it is not
# there yet (tavrolin-setup), shows the number of entries and starts the window program. Without a
# display it says how to see the window instead. Build folder: build/, or the one in $BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build_dir" --target tavrolin tavrolin-setup tavrolin-cli -j "$(nproc)"

# The home folder that TAVROLIN.INI names (by default ~/tavro) and the help file in it. What is
# there already is kept; the catalogue files are made at the first start.
"$build_dir/setup/tavrolin-setup" --quiet

cli="$build_dir/cli/tavrolin-cli"
"$cli" count

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  "$cli" --help
  cat <<TEXT

There is no display here (DISPLAY and WAYLAND_DISPLAY are unset), so the window cannot open.
To see it:
  on a virtual display:  xvfb-run -a $build_dir/app/tavrolin
  as screenshots:        bash scripts/screenshots.sh   (PNG files in screenshots/)
TEXT
  exit 0
fi
exec "$build_dir/app/tavrolin"
