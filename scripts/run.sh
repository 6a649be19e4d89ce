#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tavrolin on the default catalogue (~/tavro).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
cli=${BUILD_DIR:-build}/cli/tavrolin-cli
"$cli" --help
"$cli" count
