#!/usr/bin/env bash
# scripts/deps against a fake system: a PATH holding only the tools it calls, with dpkg-query
# reporting the packages of $MISSING as not installed, id -u answering $FAKE_UID, apt-get and
# sudo (when the case has one) writing what they were asked to a log. Each case compares the
# whole outcome: exit code, standard output, standard error and the commands run.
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
run_case() {
  local name=$1 uid=$2 missing=$3 sudo=$4 want_code=$5 want_out=$6 want_err=$7 want_log=$8
  rm -rf "$tmp/bin" "$tmp/log"
  mkdir "$tmp/bin"
  touch "$tmp/log"
  for tool in grep cat; do ln -s "$(command -v "$tool")" "$tmp/bin/$tool"; done
  fake id '[ "$1" = -u ] && echo "$FAKE_UID"'
  fake dpkg-query 'for p in $MISSING; do [ "$p" = "${!#}" ] && exit 1; done; printf "install ok installed"'
  fake apt-get 'echo "apt-get $*" >>"$FAKE_LOG"'
  case $sudo in
    yes) fake sudo 'echo "sudo" >>"$FAKE_LOG"; "$@"' ;;
    refuses) fake sudo 'echo "sudo refused" >>"$FAKE_LOG"; exit 1' ;;
  esac
  local code=0
  env -i PATH="$tmp/bin" FAKE_UID="$uid" MISSING="$missing" FAKE_LOG="$tmp/log" \
    "$bash" "$deps" >"$tmp/out" 2>"$tmp/err" || code=$?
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
hint="scripts/deps: 2 packages are missing and installing them takes root: run scripts/deps as root, or as root run: apt-get update && $install"
progress="scripts/deps: installing 2 packages: libx11-dev xdotool
scripts/deps: apt-get update
scripts/deps: apt-get install (with the packages these need)
scripts/deps: done"

run_case "nothing missing: silent, nothing run" 1000 "" none 0 "" "" ""
run_case "a user without sudo: one line saying what to do" 1000 "libx11-dev xdotool" none 1 "" "$hint" ""
run_case "a user with sudo: apt-get through sudo" 1000 "libx11-dev xdotool" yes 0 "$progress" "" \
  "sudo
apt-get update
sudo
$install"
run_case "sudo refuses: the same line" 1000 "libx11-dev xdotool" refuses 1 \
  "scripts/deps: installing 2 packages: libx11-dev xdotool
scripts/deps: apt-get update" "$hint" "sudo refused"
run_case "root: apt-get directly" 0 "libx11-dev xdotool" none 0 "$progress" "" "apt-get update
$install"

[ "$failures" -eq 0 ]
