#!/usr/bin/env bash
# Builds NTv2 Tessel and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/tessel-cli --help
