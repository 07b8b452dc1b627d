#!/usr/bin/env bash
# Sets up the machine where it must, builds, and runs the designer's demonstration session.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default
build/default/tools/trovix/trovix demo "$@"
