#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing, then configures and builds
# the given presets (default: "default").
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libcairo2-dev libfontconfig1-dev fonts-dejavu-core fonts-wqy-microhei libpng-dev
          libjpeg62-turbo-dev libgif-dev libcli11-dev nlohmann-json3-dev
          clang-14 libclang-rt-14-dev clang-format-14 fp-compiler fp-units-rtl
          libcpp-httplib-dev chromium)
# Node.js and npm for the browser tests; any install of them will do.
command -v npm > /dev/null || packages+=(nodejs npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || true
    apt-get install -y -qq "${missing[@]}"
  else
    echo "These Debian packages are missing. Install them, then run this command again:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

# The browser tests' one npm package, as the lock file pins it.
if [ ! -f tests/browser/node_modules/playwright-core/package.json ]; then
  (cd tests/browser && npm ci --no-audit --no-fund --silent)
fi

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(default)
for preset in "${presets[@]}"; do
  cmake --preset "$preset" > /dev/null
  cmake --build --preset "$preset"
done
