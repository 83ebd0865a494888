#!/usr/bin/env bash
# Builds the database-file fuzz target with clang and libFuzzer into build-fuzz
# (the libraries with -fsanitize=fuzzer-no-link,address,undefined). Not part of
# the normal build, of CTest or of CI. Arguments go to the build; ZR_FUZZ_CC and
# ZR_FUZZ_CXX name other clang compilers.
set -euo pipefail
source "$(dirname "$0")/../../scripts/env.sh"
ZR_BUILD=${ZR_BUILD_FUZZ:-$ZR_ROOT/build-fuzz}
cc=${ZR_FUZZ_CC:-clang-14}
cxx=${ZR_FUZZ_CXX:-clang++-14}
if ! command -v "$cxx" >/dev/null; then
  echo "build.sh: $cxx not found (Debian: apt-get install clang-14 libclang-rt-14-dev)" >&2
  exit 1
fi
ZR_CMAKE_ARGS=(-DZR_FUZZ=ON -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx")
zr_configure_and_build --target zdb_fuzz "$@"
