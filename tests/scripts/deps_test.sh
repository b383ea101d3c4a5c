#!/usr/bin/env bash
# scripts/deps against a fake system: a PATH holding only the tools it calls, with dpkg-query
# reporting the packages of $MISSING as not installed, id -u answering $FAKE_UID, apt-get and
# sudo (when the case has one) writing what they were asked to a log, and apt-get failing its
# update or install step as apt does when the case says so. Each case compares the whole
# outcome: exit code, standard output, standard error and the commands run.
set -uo pipefail
deps=$(cd "$(dirname "$0")/../.." && pwd)/scripts/deps
bash=$(command -v bash)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

fake() {  # fake NAME BODY: a script in the fake bin folder
  printf '#!%s\n%s\n' "$bash" "$2" >"$tmp/bin/$1"
  chmod +x "$tmp/bin/$1"
}

# run_case NAME UID MISSING SUDO(none|yes|refuses) WANT_CODE WANT_OUT WANT_ERR WANT_LOG
# (ARGS: the sets asked for, none by default; APT_FAILS: the apt-get step that fails, if any)
run_case() {
  local name=$1 uid=$2 missing=$3 sudo=$4 want_code=$5 want_out=$6 want_err=$7 want_log=$8
  rm -rf "$tmp/bin" "$tmp/log"
  mkdir "$tmp/bin"
  touch "$tmp/log"
  for tool in grep cat; do ln -s "$(command -v "$tool")" "$tmp/bin/$tool"; done
  fake id '[ "$1" = -u ] && echo "$FAKE_UID"'
  # As dpkg-query -W -f '${Package} ${Status}\n' NAME...: a line for each package it knows; the
  # missing ones it does not know (named on stderr, exit code 1).
  fake dpkg-query 'shift 2; code=0
for p in "$@"; do
  case " $MISSING " in *" $p "*) echo "dpkg-query: no packages found matching $p" >&2; code=1 ;;
  *) echo "$p install ok installed" ;; esac
done
exit $code'
  fake apt-get 'echo "apt-get $*" >>"$FAKE_LOG"
if [ "$1" = "$APT_FAILS" ]; then echo "E: Could not get lock /var/lib/dpkg/lock-frontend" >&2; exit 100; fi'
  case $sudo in
    yes) fake sudo 'echo "sudo $1" >>"$FAKE_LOG"; "$@"' ;;
    refuses) fake sudo 'echo "sudo refused" >>"$FAKE_LOG"; exit 1' ;;
  esac
  local code=0
  # shellcheck disable=SC2086
  env -i PATH="$tmp/bin" FAKE_UID="$uid" MISSING="$missing" FAKE_LOG="$tmp/log" APT_FAILS="${APT_FAILS:-}" \
    "$bash" "$deps" ${ARGS:-} >"$tmp/out" 2>"$tmp/err" || code=$?
  local got_out got_err got_log
  got_out=$(<"$tmp/out")
  got_err=$(<"$tmp/err")
  got_log=$(<"$tmp/log")
  if [ "$code" != "$want_code" ] || [ "$got_out" != "$want_out" ] || [ "$got_err" != "$want_err" ] ||
    [ "$got_log" != "$want_log" ]; then
    failures=$((failures + 1))
    printf 'FAILED: %s\n  exit %s (want %s)\n  stdout:\n%s\n  want:\n%s\n  stderr:\n%s\n  want:\n%s\n  commands:\n%s\n  want:\n%s\n' \
      "$name" "$code" "$want_code" "$got_out" "$want_out" "$got_err" "$want_err" "$got_log" "$want_log"
  else
    echo "ok: $name"
  fi
}

install="apt-get install -y --no-install-recommends libx11-dev xdotool"
hint="run scripts/deps as root, or as root run: apt-get update && $install"
progress="scripts/deps: installing 2 packages: libx11-dev xdotool
scripts/deps: apt-get update
scripts/deps: apt-get install (with the packages these need)
scripts/deps: done"

run_case "nothing missing: silent, nothing run" 1000 "" none 0 "" "" ""
run_case "a user without sudo: one line saying what to do" 1000 "libx11-dev xdotool" none 1 "" \
  "scripts/deps: 2 packages are missing and installing them takes root (sudo is not installed): $hint" ""
run_case "a user with sudo: apt-get through sudo" 1000 "libx11-dev xdotool" yes 0 \
  "scripts/deps: installing takes root: asking sudo
$progress" "" \
  "sudo true
sudo apt-get
apt-get update
sudo apt-get
$install"
run_case "sudo refuses: it says sudo refused, and nothing is run" 1000 "libx11-dev xdotool" refuses 1 \
  "scripts/deps: installing takes root: asking sudo" \
  "scripts/deps: 2 packages are missing and sudo refused to run the install as root: $hint" "sudo refused"
run_case "root: apt-get directly" 0 "libx11-dev xdotool" none 0 "$progress" "" "apt-get update
$install"
APT_FAILS=update run_case "apt-get update fails: apt's message, then which step failed" 0 "libx11-dev xdotool" none 1 \
  "scripts/deps: installing 2 packages: libx11-dev xdotool
scripts/deps: apt-get update" \
  "E: Could not get lock /var/lib/dpkg/lock-frontend
scripts/deps: \"apt-get update\" failed (exit code 100); its own message above says why. Once that is mended, run scripts/deps again, or as root run: apt-get update && $install" \
  "apt-get update"
APT_FAILS=install run_case "apt-get install fails under sudo: not called a refusal of sudo" 1000 "libx11-dev xdotool" yes 1 \
  "scripts/deps: installing takes root: asking sudo
scripts/deps: installing 2 packages: libx11-dev xdotool
scripts/deps: apt-get update
scripts/deps: apt-get install (with the packages these need)" \
  "E: Could not get lock /var/lib/dpkg/lock-frontend
scripts/deps: \"apt-get install\" failed (exit code 100); its own message above says why. Once that is mended, run scripts/deps again, or as root run: apt-get update && $install" \
  "sudo true
sudo apt-get
apt-get update
sudo apt-get
$install"
# The sets: the game's leaves out what only the tests, fuzzing, benchmarks and data tools need.
ARGS=game run_case "the game's set leaves out the test tools" 0 "valgrind libgtest-dev libbenchmark-dev clang sox" none 0 "" "" ""
ARGS=game run_case "the game's set installs a missing library" 0 "libx11-dev valgrind" none 0 \
  "scripts/deps: installing 1 packages: libx11-dev
scripts/deps: apt-get update
scripts/deps: apt-get install (with the packages these need)
scripts/deps: done" "" "apt-get update
apt-get install -y --no-install-recommends libx11-dev"
ARGS=test run_case "the test set holds the game's and its own, once each" 0 "libx11-dev valgrind libbenchmark-dev sox" none 0 \
  "scripts/deps: installing 3 packages: libx11-dev valgrind libbenchmark-dev
scripts/deps: apt-get update
scripts/deps: apt-get install (with the packages these need)
scripts/deps: done" "" "apt-get update
apt-get install -y --no-install-recommends libx11-dev valgrind libbenchmark-dev"
ARGS="fuzz tools" run_case "two sets at once" 0 "clang sox libgtest-dev" none 0 \
  "scripts/deps: installing 2 packages: clang sox
scripts/deps: apt-get update
scripts/deps: apt-get install (with the packages these need)
scripts/deps: done" "" "apt-get update
apt-get install -y --no-install-recommends clang sox"
ARGS="bench" run_case "the benchmark set holds the test set" 0 "libbenchmark-dev valgrind python3-fonttools" none 0 \
  "scripts/deps: installing 2 packages: valgrind libbenchmark-dev
scripts/deps: apt-get update
scripts/deps: apt-get install (with the packages these need)
scripts/deps: done" "" "apt-get update
apt-get install -y --no-install-recommends valgrind libbenchmark-dev"
run_case "no set named: every set" 0 "libbenchmark-dev python3-fonttools libclang-rt-14-dev" none 0 \
  "scripts/deps: installing 3 packages: libclang-rt-14-dev libbenchmark-dev python3-fonttools
scripts/deps: apt-get update
scripts/deps: apt-get install (with the packages these need)
scripts/deps: done" "" "apt-get update
apt-get install -y --no-install-recommends libclang-rt-14-dev libbenchmark-dev python3-fonttools"
# A user without root is told to run, as root, the call that installs the sets asked for (scripts/run
# asks for the game's): never every set, which is what scripts/deps alone installs. Rows: the sets
# given, and the packages of "libx11-dev valgrind sox" that they hold.
while IFS='|' read -r sets wanted; do
  count=$(wc -w <<<"$wanted")
  ARGS=$sets run_case "no sudo, sets \"$sets\": the message names scripts/deps $sets" 1000 "libx11-dev valgrind sox" none 1 "" \
    "scripts/deps: $count packages are missing and installing them takes root (sudo is not installed): run scripts/deps $sets as root, or as root run: apt-get update && apt-get install -y --no-install-recommends $wanted" ""
done <<'ROWS'
game|libx11-dev
test|libx11-dev valgrind
fuzz tools|libx11-dev valgrind sox
game bench|libx11-dev valgrind
ROWS
APT_FAILS=update ARGS=game run_case "apt-get fails: the call to run again names the set asked for" 0 "libx11-dev" none 1 \
  "scripts/deps: installing 1 packages: libx11-dev
scripts/deps: apt-get update" \
  "E: Could not get lock /var/lib/dpkg/lock-frontend
scripts/deps: \"apt-get update\" failed (exit code 100); its own message above says why. Once that is mended, run scripts/deps game again, or as root run: apt-get update && apt-get install -y --no-install-recommends libx11-dev" \
  "apt-get update"
ARGS="game tests" run_case "a set that does not exist" 0 "libx11-dev" none 2 "" \
  'scripts/deps: no package set "tests" (sets: game test fuzz bench tools all)' ""

[ "$failures" -eq 0 ]
