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
  # A hit hashes every file the unit reads, the 200 MB precompiled header
  # among them, which made a hit cost two seconds; the inode cache keeps
  # each file's hash (by device, inode, size and times) across compiles.
  export CCACHE_INODECACHE=true
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
  MARVA_LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# moc's outputs are kept likewise (cmake/moc-own-headers.sh.in), in a folder
# of their own; an entry unused for a month goes. A hit marks its entry as
# used when the mark is older than the folder's ".week", a week old.
if [ "${MARVA_CCACHE:-1}" != 0 ]; then
  export MARVA_MOC_CACHE="${MARVA_MOC_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/marva-moc}"
  if [ -d "$MARVA_MOC_CACHE" ]; then
    find "$MARVA_MOC_CACHE" -mindepth 3 -maxdepth 3 -name sums -mtime +30 -printf '%h\0' 2>/dev/null |
      xargs -0 -r rm -rf
    touch -d '7 days ago' "$MARVA_MOC_CACHE/.week" 2>/dev/null || true
  fi
fi
