#!/usr/bin/env bash
# Builds the database-file fuzz target with clang and libFuzzer into build-fuzz
# (the libraries with -fsanitize=fuzzer-no-link,address,undefined). Not part of
# the normal build, of CTest or of CI. Arguments go to the build.
set -euo pipefail
source "$(dirname "$0")/../../scripts/env.sh"
ZR_BUILD=${ZR_BUILD_FUZZ:-$ZR_ROOT/build-fuzz}
ZR_CMAKE_ARGS=(-DZR_FUZZ=ON -DCMAKE_C_COMPILER="${CC:-clang-14}" -DCMAKE_CXX_COMPILER="${CXX:-clang++-14}")
zr_configure_and_build --target zdb_fuzz "$@"
