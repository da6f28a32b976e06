#!/usr/bin/env bash
# The soak as CI runs it: 20,000 frames (OSTREL_SOAK_FRAMES to change), a
# fifth of the full run of scripts/soak.sh, to keep CI short on two cores.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/soak.sh "${OSTREL_SOAK_FRAMES:-20000}"
