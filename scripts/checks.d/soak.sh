#!/usr/bin/env bash
# The soak as CI runs it: the full 100,000 frames (OSTREL_SOAK_FRAMES to change).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/soak.sh "${OSTREL_SOAK_FRAMES:-100000}"
