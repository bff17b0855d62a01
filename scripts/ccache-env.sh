# Sourced by the build scripts: compiles through ccache when it is installed,
# with a cache that a second checkout of the same commit (CI's fresh clone
# beside the working one) hits as well. Sets MARVA_LAUNCHER to CMake's
# launcher options (empty without ccache).
MARVA_LAUNCHER=()
if command -v ccache >/dev/null 2>&1 && [ "${MARVA_CCACHE:-1}" != 0 ]; then
  # Paths below the checkout are hashed relative to it, and the folder the
  # compiler runs in is left out, so that another clone's lines match.
  export CCACHE_BASEDIR="$PWD"
  export CCACHE_NOHASHDIR=1
  # The precompiled headers: their defines and the time macros they carry
  # are part of the header the cache hashes already; a fresh clone gives
  # every file a new time stamp.
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
  MARVA_LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
