# What every check in scripts/checks.d sources, so that each says the same
# way that it failed or why it was skipped. Set check_name first:
#
#   check_name=valgrind
#   source scripts/checks.d/lib/check.sh
#
#   check_fail WHY      prints "FAILED: NAME: WHY" on stderr, exits 1
#   check_skip WHY      prints "SKIPPED: NAME: WHY", exits 0: for what this
#                       machine lacks. Under CI (CI=true), which installs
#                       every package of .ci/packages.d, nothing may be
#                       missing, so there it fails instead.
#   check_in_ci         true under CI
#
# check_skip_note, when set, says what a skip leaves untested; it follows
# the reason.

check_in_ci() {
  [ "${CI:-}" = "true" ]
}

check_fail() {
  echo "FAILED: ${check_name:?}: $*" >&2
  exit 1
}

check_skip() {
  if check_in_ci; then
    check_fail "$* (CI installs it through .ci/packages.d)"
  fi
  echo "SKIPPED: ${check_name:?}: $*${check_skip_note:+, $check_skip_note}"
  exit 0
}
