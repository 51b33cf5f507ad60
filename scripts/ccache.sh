# Sourced from the tree's root by the build scripts: compiles go through ccache when it is
# installed, launcher then holding the CMake option. Paths below the tree are hashed relative
# to it (the debug info maps them so too), so every clone of the tree shares the entries.
launcher=()
if command -v ccache > /dev/null; then
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
    export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
