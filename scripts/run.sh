#!/usr/bin/env bash
# Installs what is missing, builds tavrolin-cli, and runs it on the default catalogue: its help,
# then the number of entries. Build folder: build/, or the one in $BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build_dir" --target tavrolin-cli -j "$(nproc)"

# The default home directory C:\tavro is ~/tavro, which a fresh machine does not have yet; the
# store creates the catalogue files in it, but not the folder itself.
home_dir="${HOME:?HOME is not set}/tavro"
[ -d "$home_dir" ] || mkdir -p "$home_dir"

cli="$build_dir/cli/tavrolin-cli"
"$cli" --help
"$cli" count
