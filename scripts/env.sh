# Shared by scripts/test and scripts/run: build settings that keep ccache warm
# across clones of the tree in different folders.
ZR_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_BASEDIR="$ZR_ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-10G}
ZR_BUILD=${ZR_BUILD:-$ZR_ROOT/build}
ZR_JOBS=${ZR_JOBS:-$(nproc)}

# Configures and builds $ZR_BUILD; extra configure options go in ZR_CMAKE_ARGS
# (an array), e.g. ZR_CMAKE_ARGS=(-DZR_SANITIZE=ON); arguments go to the build.
# ZR_UNITY=OFF builds every file on its own (slower, but a file that does not
# include what it uses fails), ON (the default) in unity batches.
zr_configure_and_build() {
  cmake -S "$ZR_ROOT" -B "$ZR_BUILD" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD="${ZR_UNITY:-ON}" \
        ${ZR_CMAKE_ARGS[@]+"${ZR_CMAKE_ARGS[@]}"} >/dev/null || return
  cmake --build "$ZR_BUILD" -j "$ZR_JOBS" "$@"
}
