#!/usr/bin/env bash
# The soak as CI runs it: the full 100,000 frames of scripts/soak.sh (about a
# minute on one core); OSTREL_SOAK_FRAMES to run fewer.
set -euo pipefail
cd "$(dirname "$0")/../.."
check_name=soak
source scripts/checks.d/lib/check.sh
bash scripts/soak.sh "${OSTREL_SOAK_FRAMES:-100000}" || check_fail "the soak failed (output above)"
