#!/usr/bin/env bash
# Usage: test_moc_wrapper.sh path/to/moc-own-headers.sh.in
# Prints nothing and exits 0 when every check holds; names the first that
# fails otherwise.
set -euo pipefail
template=$1
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A stand-in for moc: logs its arguments, writes an output made of its input
# and of the header the input names, and a dependency file as moc does.
cat >"$t/moc" <<'MOC'
#!/usr/bin/env bash
if [ "$1" = -v ]; then echo "moc 6.4.2"; exit 0; fi
printf '%s\n' "$*" >>"$MOC_LOG"
[ -n "${MOC_FAILS:-}" ] && exit 3
out= input= deps=() prev=
for a in "$@"; do
  [ "$prev" = -o ] && out=$a
  [ "$prev" = --include ] && deps+=("$a")
  prev=$a; input=$a
done
header=$(dirname "$input")/$(sed -n 's/^#include "\(.*\)"/\1/p' "$input")
{ echo "moc of $(basename "$input")"; cat "$input" "$header"; } >"$out"
printf '%s: %s \\\n  %s \\\n  %s \\\n  %s\n' "$out" "$input" "$header" "${deps[@]}" "$MOC_SYSTEM_HEADER" >"$out.d"
MOC
chmod +x "$t/moc"
export MOC_LOG=$t/calls
# A header outside the checkouts, as Qt's are, in every dependency file.
export MOC_SYSTEM_HEADER=$t/qt/qobject.h
mkdir -p "$t/qt"
echo 'class QObject {};' >"$MOC_SYSTEM_HEADER"

# A checkout with its build folder inside it, as scripts/test.sh makes.
make_tree() { # folder
  mkdir -p "$1/src/screens" "$1/build/test/auto"
  printf '#include "dialog_base.h"\nclass Dialog : public QObject { Q_OBJECT };\n' >"$1/src/screens/dialog.h"
  echo 'class DialogBase {};' >"$1/src/screens/dialog_base.h"
  echo '#define __cplusplus 202002L' >"$1/build/test/auto/moc_predefs.h"
  configure_wrapper "$1" "moc 6.4.2"
}
configure_wrapper() { # folder moc-version
  # As CMake's configure_file(@ONLY) writes it: a name it does not know
  # becomes empty.
  sed -e "s|@MARVA_REAL_MOC@|$t/moc|g" -e "s|@CMAKE_SOURCE_DIR@|$1|g" -e "s|@CMAKE_BINARY_DIR@|$1/build/test|g" \
    -e "s|@MARVA_MOC_VERSION@|$2|g" -e "s|@MARVA_MOC_SRC_FROM_BIN@|../..|g" \
    -e 's/@[A-Za-z_][A-Za-z0-9_]*@//g' "$template" >"$1/build/test/moc-own-headers.sh"
  chmod +x "$1/build/test/moc-own-headers.sh"
}
run_moc() { # folder
  "$1/build/test/moc-own-headers.sh" -DQT_CORE_LIB -I"$1/src" -I/usr/include/x86_64-linux-gnu/qt6/QtCore \
    -I/usr/include/c++/12 -I/usr/include/x86_64-linux-gnu/c++/12 -I/usr/lib/gcc/x86_64-linux-gnu/12/include \
    -I/usr/include -I/usr/local/include -I/usr/include/x86_64-linux-gnu \
    --include "$1/build/test/auto/moc_predefs.h" --output-dep-file -o "$1/build/test/auto/moc_dialog.cpp" \
    "$1/src/screens/dialog.h"
}
calls() { [ -f "$MOC_LOG" ] && wc -l <"$MOC_LOG" || echo 0; }

a=$t/one
b=$t/two
make_tree "$a"
make_tree "$b"

# Without a cache: moc runs each time, without the compiler's and the
# system's include folders, with the project's and Qt's.
unset MARVA_MOC_CACHE
run_moc "$a"
[ "$(calls)" = 1 ] || fail "moc did not run once without a cache"
args=$(tail -n 1 "$MOC_LOG")
case " $args " in
  *" -I$a/src -I/usr/include/x86_64-linux-gnu/qt6/QtCore "*) ;;
  *) fail "the project's or Qt's include folder was left out: $args" ;;
esac
for dropped in /usr/include/c++/12 /usr/include/x86_64-linux-gnu/c++/12 /usr/lib/gcc/x86_64-linux-gnu/12/include \
  /usr/include /usr/local/include /usr/include/x86_64-linux-gnu; do
  case " $args " in *" -I$dropped "*) fail "moc was given $dropped" ;; esac
done
grep -q "class Dialog" "$a/build/test/auto/moc_dialog.cpp" || fail "no output without a cache"
run_moc "$a"
[ "$(calls)" = 2 ] || fail "moc did not run again without a cache"

# With a cache: the first run stores, the next ones (here and in another
# checkout of the same files) take the output without running moc.
export MARVA_MOC_CACHE=$t/cache
rm -f "$MOC_LOG"
run_moc "$a"
[ "$(calls)" = 1 ] || fail "a first run with a cache did not run moc"
cp "$a/build/test/auto/moc_dialog.cpp" "$t/expected"
rm -f "$a/build/test/auto/moc_dialog.cpp" "$a/build/test/auto/moc_dialog.cpp.d"
run_moc "$a"
[ "$(calls)" = 1 ] || fail "a second run of the same input ran moc"
cmp -s "$t/expected" "$a/build/test/auto/moc_dialog.cpp" || fail "a hit wrote another output"
run_moc "$b"
[ "$(calls)" = 1 ] || fail "another checkout of the same files ran moc"
cmp -s "$t/expected" "$b/build/test/auto/moc_dialog.cpp" || fail "another checkout's hit wrote another output"
grep -q "^$b/build/test/auto/moc_dialog.cpp: $b/src/screens/dialog.h" "$b/build/test/auto/moc_dialog.cpp.d" ||
  fail "a hit's dependency file does not name its own checkout: $(head -n 1 "$b/build/test/auto/moc_dialog.cpp.d")"
grep -q "$a" "$b/build/test/auto/moc_dialog.cpp.d" && fail "a hit's dependency file names the other checkout"

# A change of a header the input includes, of the input, or of the
# predefined macros is a miss, and the new output is moc's.
echo 'class DialogBase { int changed; };' >"$b/src/screens/dialog_base.h"
run_moc "$b"
[ "$(calls)" = 2 ] || fail "a changed dependency was taken from the cache"
grep -q "int changed" "$b/build/test/auto/moc_dialog.cpp" || fail "a changed dependency kept the old output"
printf '#include "dialog_base.h"\nclass Dialog2 : public QObject { Q_OBJECT };\n' >"$b/src/screens/dialog.h"
run_moc "$b"
[ "$(calls)" = 3 ] || fail "a changed input was taken from the cache"
echo '#define __cplusplus 201703L' >"$b/build/test/auto/moc_predefs.h"
run_moc "$b"
[ "$(calls)" = 4 ] || fail "changed predefined macros were taken from the cache"
# Each set of macros has its own entry: back to the first, its entry hits.
echo '#define __cplusplus 202002L' >"$b/build/test/auto/moc_predefs.h"
run_moc "$b"
[ "$(calls)" = 4 ] || fail "the entry of the first macros was replaced by the second's"
# One entry a key: the first checkout, whose header now differs from the
# stored entry's, runs moc rather than take the other checkout's output.
run_moc "$a"
[ "$(calls)" = 5 ] || fail "an entry of other dependencies was taken"
cmp -s "$t/expected" "$a/build/test/auto/moc_dialog.cpp" || fail "the first checkout's output changed"

# moc's failure is the wrapper's, and stores nothing.
printf '#include "dialog_base.h"\nclass Dialog3 : public QObject { Q_OBJECT };\n' >"$a/src/screens/dialog.h"
status=0
MOC_FAILS=1 run_moc "$a" || status=$?
[ "$status" = 3 ] || fail "moc's failure ended with status $status"
run_moc "$a"
[ "$(calls)" = 7 ] || fail "a failed moc's run was stored"

# Another version of moc (a new Qt) is a miss.
run_moc "$a"
[ "$(calls)" = 7 ] || fail "the same input after a stored run ran moc"
configure_wrapper "$a" "moc 6.5.0"
run_moc "$a"
[ "$(calls)" = 8 ] || fail "another moc version was taken from the cache"

# A header outside the checkouts (Qt's, which only a package changes) is
# checked by its size and time, not its checksum: a hit while they hold, a
# miss once either changes.
grep -q "qobject.h" "$MARVA_MOC_CACHE"/*/*/sums && fail "a header outside the checkouts was checksummed"
run_moc "$a"
[ "$(calls)" = 8 ] || fail "an unchanged header outside the checkouts was a miss"
echo 'class QObject { int changed; };' >"$MOC_SYSTEM_HEADER"
run_moc "$a"
[ "$(calls)" = 9 ] || fail "a header outside the checkouts of another size was taken from the cache"
run_moc "$a"
[ "$(calls)" = 9 ] || fail "the new entry was a miss"
touch -d '2020-01-02 03:04:05' "$MOC_SYSTEM_HEADER"
run_moc "$a"
[ "$(calls)" = 10 ] || fail "a header outside the checkouts of another time was taken from the cache"
rm -f "$MOC_SYSTEM_HEADER"
run_moc "$a"
[ "$(calls)" = 11 ] || fail "a removed header outside the checkouts was taken from the cache"
exit 0
