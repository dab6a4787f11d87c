#!/usr/bin/env bash
# Builds everything (the tests and benchmarks too) and runs every test; ends
# with the test runner's summary.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/tests/remote/install_puppeteer.sh" "$root/build/npm"
ctest --test-dir "$root/build" --output-on-failure --timeout 300 -j "$(nproc)"
