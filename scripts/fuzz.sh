#!/usr/bin/env bash
# Builds one fuzz target of fuzz/ with clang and libFuzzer (AddressSanitizer
# and UndefinedBehaviorSanitizer included) and runs it for a while:
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
# TARGET is units, formula, case_descriptor or study_input. The run starts
# from the repository's corpus fuzz/corpus/TARGET and keeps what it adds in
# build/fuzz/corpus/TARGET; an input that fails is written to
# build/fuzz/artifacts/TARGET/. Once mended, copy that input into
# fuzz/corpus/TARGET under a name that says what it found, so that the
# corpus replay of the tests keeps it. Pin the cores with taskset, e.g.
#   taskset -c 4-5 scripts/fuzz.sh units 900
# JOBS sets the parallelism of the build (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer options...]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
if [ ! -d "fuzz/corpus/$target" ]; then
  echo "$0: no fuzz target $target (see fuzz/corpus)" >&2
  exit 2
fi

build=build/fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
  CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g" -DVELTA_FUZZ=ON -DVELTA_TESTS=OFF
fi
cmake --build "$build" -j"${JOBS:-4}" --target "velta_fuzz_$target"

work="$build/corpus/$target"
artifacts="$build/artifacts/$target"
mkdir -p "$work" "$artifacts"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The parsers write their warnings to standard output and error: libFuzzer's
# own lines and the sanitizers' reports still show with them closed.
exec "$build/fuzz/velta_fuzz_$target" -max_total_time="$seconds" -close_fd_mask=3 \
  -artifact_prefix="$artifacts/" -print_final_stats=1 "$@" "$work" "fuzz/corpus/$target"
