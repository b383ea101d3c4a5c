#!/usr/bin/env bash
# bench_test.sh: scripts/bench against a fake tree: a copy of the script beside a scripts/deps, a
# cmake and benchmark programs (and the chapter's test program) that only write what they were
# asked to a log, with a few bench/*_bench.cpp files naming the programs. Each case compares the
# whole outcome: exit code, standard output, standard error and the commands run with their
# arguments.
# bench_test.sh BUILD: the benchmark programs built in BUILD (scripts/test builds them in
# build/release, so a benchmark that no longer compiles fails the test run): one for each
# bench/NAME_bench.cpp, newer than its source, each refusing a word it does not take with one
# line saying what it takes, and the Google Benchmark programs taking Google Benchmark's flags.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bench=$root/scripts/bench
bash=$(command -v bash)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# check NAME WANT_CODE WANT_OUT WANT_ERR COMMAND...: runs the command, compares the whole outcome.
# A refusal comes at once: a program that takes the word and measures is stopped after 60 s.
check() {
  local name=$1 want_code=$2 want_out=$3 want_err=$4
  shift 4
  local code=0 got_out got_err
  timeout 60 "$@" >"$tmp/out" 2>"$tmp/err" </dev/null || code=$?
  got_out=$(<"$tmp/out")
  got_err=$(<"$tmp/err")
  if [ "$code" != "$want_code" ] || [ "$got_out" != "$want_out" ] || [ "$got_err" != "$want_err" ]; then
    failures=$((failures + 1))
    printf 'FAILED: %s\n  exit %s (want %s)\n  stdout:\n%s\n  want:\n%s\n  stderr:\n%s\n  want:\n%s\n' \
      "$name" "$code" "$want_code" "$got_out" "$want_out" "$got_err" "$want_err"
  else
    echo "ok: $name"
  fi
}

if [ $# -eq 1 ]; then
  build=$(cd "$1" && pwd) || exit 1
  gbench_words="it takes Google Benchmark's flags (--benchmark_filter=REGEX, --benchmark_repetitions=N, ...; --help lists them)"
  startup_words="it takes [WIDTHxHEIGHT [fullscreen]] (a desktop size such as 1920x1080, then \"fullscreen\" for the game full screen)"
  for source in "$root"/bench/*_bench.cpp; do
    name=$(basename "$source" .cpp)
    program=$build/bench/$name
    if [ ! -x "$program" ] || [ "$program" -ot "$source" ]; then
      failures=$((failures + 1))
      echo "FAILED: $name is not built from today's bench/$name.cpp in $build (scripts/test builds every benchmark program there)"
      continue
    fi
    if [ "$name" = startup_bench ]; then
      # Rows: the words given, the word refused. It refuses before it starts an X server.
      while IFS='|' read -r words refused; do
        read -r -a given <<<"$words"
        check "startup_bench $words: \"$refused\" refused" 2 "" \
          "startup_bench: \"$refused\" is not a word it takes: $startup_words" "$program" "${given[@]}"
      done <<'ROWS'
1920x1080 fullscren|fullscren
fullscreen|fullscreen
1920x1080x24|1920x1080x24
1920x1080 fullscreen now|now
1920x1080 fullscren now|fullscren
ROWS
    else
      check "$name: a mistyped word refused" 2 "" "$name: \"fullscren\" is not a word it takes: $gbench_words" \
        "$program" fullscren
      check "$name: a word after Google Benchmark's flags refused" 2 "" \
        "$name: \"--benchmark_filtre=md5\" is not a word it takes: $gbench_words" \
        "$program" --benchmark_list_tests=true --benchmark_filtre=md5
      # Its flags taken: the engine's rows alone listed, nothing run.
      timeout 60 "$program" --benchmark_list_tests=true --benchmark_filter=^tav/ >"$tmp/list" 2>&1 </dev/null
      code=$?
      if [ "$code" -ne 0 ] || ! grep -q . "$tmp/list" || grep -qv '^tav/' "$tmp/list"; then
        failures=$((failures + 1))
        printf 'FAILED: %s: Google Benchmark flags not taken (exit %s), its listing:\n%s\n' "$name" "$code" "$(<"$tmp/list")"
      else
        echo "ok: $name: Google Benchmark's flags taken"
      fi
    fi
  done
  if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
  fi
  exit 0
fi

fake() {  # fake PATH BODY: a script that the case may run
  mkdir -p "$(dirname "$1")"
  printf '#!%s\n%s\n' "$bash" "$2" >"$1"
  chmod +x "$1"
}

# run_case NAME WANT_CODE WANT_OUT WANT_ERR WANT_LOG ARGS... (BENCH_ARGS: passed on when set)
run_case() {
  local name=$1 want_code=$2 want_out=$3 want_err=$4 want_log=$5
  shift 5
  rm -rf "$tmp/tree" "$tmp/bin" "$tmp/log"
  mkdir -p "$tmp/tree/scripts" "$tmp/tree/bench" "$tmp/bin"
  touch "$tmp/log"
  cp "$bench" "$tmp/tree/scripts/bench"
  for p in containers_bench json_bench md5_bench startup_bench; do
    touch "$tmp/tree/bench/$p.cpp"
    fake "$tmp/tree/build/bench/bench/$p" "echo \"$p [LP_NUM_THREADS=\$LP_NUM_THREADS] \$*\" >>\"\$FAKE_LOG\""
  done
  touch "$tmp/tree/bench/BenchRatio.h"
  fake "$tmp/tree/build/chapter/tests/e2e/test_e2e" 'echo "test_e2e [TAV_E2E_DESKTOP=$TAV_E2E_DESKTOP] $*" >>"$FAKE_LOG"'
  fake "$tmp/tree/scripts/deps" 'echo "deps $*" >>"$FAKE_LOG"'
  fake "$tmp/bin/cmake" 'echo "cmake $*" >>"$FAKE_LOG"'
  fake "$tmp/bin/nproc" 'echo 8'
  for tool in bash dirname basename env; do ln -s "$(command -v "$tool")" "$tmp/bin/$tool"; done
  local code=0
  env -i PATH="$tmp/bin" DISPLAY=:99 FAKE_LOG="$tmp/log" ${BENCH_ARGS+BENCH_ARGS="$BENCH_ARGS"} \
    "$bash" "$tmp/tree/scripts/bench" "$@" >"$tmp/out" 2>"$tmp/err" || code=$?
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

configure="cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAV_BUILD_BENCH=ON -DTAV_BUILD_TESTS=OFF -DTAV_SANITIZE=OFF"
programs="containers_bench json_bench md5_bench startup_bench"

run_case "the start-up bench full screen: the words after its name are its arguments" 0 \
  "== startup_bench 1920x1080 fullscreen" "" \
  "deps bench
$configure
cmake --build build/bench -j 8 --target startup_bench
startup_bench [LP_NUM_THREADS=1] 1920x1080 fullscreen" \
  startup_bench 1920x1080 fullscreen
run_case "two programs named: each runs, without arguments" 0 "== md5_bench
== json_bench" "" \
  "deps bench
$configure
cmake --build build/bench -j 8 --target md5_bench json_bench
md5_bench [LP_NUM_THREADS=1] 
json_bench [LP_NUM_THREADS=1] " \
  md5_bench json_bench
run_case "each program takes the words up to the next program's name" 0 "== containers_bench --benchmark_filter=map
== startup_bench 800x600
== md5_bench" "" \
  "deps bench
$configure
cmake --build build/bench -j 8 --target containers_bench startup_bench md5_bench
containers_bench [LP_NUM_THREADS=1] --benchmark_filter=map
startup_bench [LP_NUM_THREADS=1] 800x600
md5_bench [LP_NUM_THREADS=1] " \
  containers_bench --benchmark_filter=map startup_bench 800x600 md5_bench
BENCH_ARGS="--benchmark_filter=map --benchmark_repetitions=3" run_case \
  "BENCH_ARGS go to the Google Benchmark programs only, before their own arguments" 0 \
  "== startup_bench
== containers_bench --benchmark_color=false" "" \
  "deps bench
$configure
cmake --build build/bench -j 8 --target startup_bench containers_bench
startup_bench [LP_NUM_THREADS=1] 
containers_bench [LP_NUM_THREADS=1] --benchmark_filter=map --benchmark_repetitions=3 --benchmark_color=false" \
  startup_bench containers_bench --benchmark_color=false
run_case "no program named: every bench/*_bench.cpp, without arguments" 0 \
  "$(for p in $programs; do echo "== $p"; done)" "" \
  "deps bench
$configure
cmake --build build/bench -j 8 --target $programs
$(for p in $programs; do echo "$p [LP_NUM_THREADS=1] "; done)"
run_case "a first word that names no program: one line, nothing installed, built or run" 2 "" \
  "scripts/bench: \"1920x1080\" names no benchmark program, and only the words after a program's name are its arguments; the programs: $programs (or chapter)" \
  "" 1920x1080 startup_bench
run_case "the chapter on a desktop of a size" 0 "" "" \
  "deps bench
cmake -S . -B build/chapter -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAV_BUILD_TESTS=ON -DTAV_SANITIZE=OFF
cmake --build build/chapter -j 8 --target test_e2e
test_e2e [TAV_E2E_DESKTOP=1920x1080x24] --gtest_also_run_disabled_tests --gtest_filter=ChapterRoundsE2E.*" \
  chapter 1920x1080
run_case "the chapter windowed" 0 "" "" \
  "deps bench
cmake -S . -B build/chapter -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAV_BUILD_TESTS=ON -DTAV_SANITIZE=OFF
cmake --build build/chapter -j 8 --target test_e2e
test_e2e [TAV_E2E_DESKTOP=] --gtest_also_run_disabled_tests --gtest_filter=ChapterRoundsE2E.*" \
  chapter
run_case "the chapter with words it does not take: one line, nothing run" 2 "" \
  "scripts/bench: the chapter takes one desktop size at most (scripts/bench chapter [WxH], e.g. 1920x1080), not \"1920x1080 fullscreen\"" \
  "" chapter 1920x1080 fullscreen

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
