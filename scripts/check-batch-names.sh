#!/usr/bin/env bash
# Names the file-scope names that two .cpp files of one folder both define
# (a helper in an anonymous namespace, a static, a class at global scope, a
# Q_DECLARE_METATYPE). CI compiles each folder's files in batches of several
# (MARVA_UNITY), where such names meet: a redefinition, an ambiguous call, or
# a call that quietly picks the other file's overload. Reads the sources as
# .clang-format lays them out (definitions at column 0, "} // namespace").
# Prints "folder: name (file, file)" for each and fails; silent when clean.
# With --files it prints the units the batched build compiles on their own.
set -euo pipefail
cd "$(dirname "$0")/.."
# src/modules: each file is a loadable module of its own, never batched with another.
mapfile -d '' files < <(find src tests -type f \( -name '*.cpp' -o -name '*.h' \) -not -path 'src/modules/*' -print0 | sort -z)
clashes=$(awk '
FNR == 1 {
    dir = FILENAME; sub(/\/[^\/]*$/, "", dir)
    file = FILENAME; sub(/^.*\//, "", file)
    sp = 0; raw = ""; pending = ""
    is_header = (file ~ /\.h$/)
}
# Inside a raw string literal: skip to its end.
raw != "" {
    if (index($0, raw) > 0) raw = ""
    next
}
{
    # The scope this line starts in: namespace scope (anonymous or named) or
    # inside a body.
    body = 0; anon = 0; named = 0
    for (i = 1; i <= sp; i++) {
        if (st[i] == "blk") body = 1
        else if (st[i] == "anon") anon = 1
        else named = 1
    }
    # Its braces, without those of strings, characters and comments.
    code = $0
    if (match(code, /R"[^ ()\\]*\(/)) {
        delim = ")" substr(code, RSTART + 2, RLENGTH - 3) "\""
        if (index(substr(code, RSTART + RLENGTH), delim) == 0) raw = delim
        code = substr(code, 1, RSTART - 1)
    }
    gsub(/\\./, "", code); gsub(/"[^"]*"/, "", code); gsub(/\047[^\047]*\047/, "", code); sub(/\/\/.*/, "", code)
    opens = gsub(/\{/, "{", code); closes = gsub(/\}/, "}", code)
    kind = "blk"
    if ($0 ~ /^namespace \{/) kind = "anon"
    else if ($0 ~ /^namespace [A-Za-z_][A-Za-z0-9_:]* \{/) kind = "ns"
    if (opens > closes) { for (k = closes; k < opens; k++) st[++sp] = kind }
    else if (closes > opens) { for (k = opens; k < closes && sp > 0; k++) sp-- }
    if (kind != "blk" || body) next
}
/^Q_DECLARE_METATYPE\(/ {
    name = $0; sub(/^Q_DECLARE_METATYPE\(/, "", name); sub(/\)[^)]*$/, "", name)
    record("Q_DECLARE_METATYPE(" name ")")
    next
}
# A header: its names at namespace scope, in any namespace (a "using
# namespace" of a batch brings them beside the names of its files).
is_header { anon = 1; named = 0 }
# A unit: the names of its file scope, not those of a named namespace.
named { next }
/^[A-Za-z_]/ {
    line = $0
    if (pending != "") { line = pending " " line; pending = "" }
    if (line ~ /^template *<[^>]*>$/ || line ~ /^template *<.*>$/ && line !~ /[(=;{]/) { pending = line; next }
    sub(/^template *<[^>]*> */, "", line)
    is_static = (line ~ /^static /)
    if (anon == 0 && !is_static) {
        # At global scope only a class or struct definition is file-scope.
        if (line ~ /^(struct|class|union) [A-Za-z_][A-Za-z0-9_]*( final)? *(:[^:]|\{|$)/ && line !~ /;[ \t]*$/) {
            split(line, w, /[ :{]+/); record(w[2])
        }
        next
    }
    sub(/^(static|inline|constexpr|const|thread_local) +/, "", line)
    sub(/^(static|inline|constexpr|const|thread_local) +/, "", line)
    if (line ~ /^(struct|class|union|enum)[ ]/) {
        if (line ~ /;[ \t]*$/ && line !~ /\{/) next # a declaration
        sub(/^enum (class|struct) /, "enum ", line)
        split(line, w, /[ :{]+/); record(w[2]); next
    }
    if (line ~ /^(using|typedef|return|if|for|while|switch|do|else|case|default|goto|friend|public|private|protected|Q_|MARVA_|BOOST_)/) next
    if (line ~ /operator[^A-Za-z0-9_]/) next
    # A variable: "=", "{", "[" or ";" before any "(".
    p = index(line, "("); head = (p > 0) ? substr(line, 1, p - 1) : line
    if (match(head, /[A-Za-z_][A-Za-z0-9_]*[ \t]*(=|\{|\[|;)/)) {
        name = substr(head, RSTART, RLENGTH); sub(/[ \t]*(=|\{|\[|;)$/, "", name)
        before = substr(head, 1, RSTART - 1)
        if (before ~ /[A-Za-z0-9_>*& ]$/ && before !~ /::$/ && before != "") record(name)
        next
    }
    # A function: the name before the first "(", after a return type.
    if (p > 0 && match(head, /[A-Za-z_~][A-Za-z0-9_]*[ \t]*$/)) {
        name = substr(head, RSTART, RLENGTH); sub(/[ \t]*$/, "", name)
        before = substr(head, 1, RSTART - 1)
        if (before ~ /[A-Za-z0-9_>*& ]$/ && before !~ /::$/) record(name)
    }
}
function record(name,   key) {
    key = dir SUBSEP name
    if (is_header) {
        if (!(key in declared)) declared[key] = file
        return
    }
    if (!(key in seen)) { seen[key] = file; return }
    if (index(" " seen[key] " ", " " file " ") == 0) seen[key] = seen[key] " " file
}
END {
    for (key in seen) {
        if (key in declared) seen[key] = seen[key] " " declared[key]
        n = split(seen[key], fs, " ")
        if (n > 1) {
            split(key, parts, SUBSEP)
            list = fs[1]; for (i = 2; i <= n; i++) list = list ", " fs[i]
            print parts[1] ": " parts[2] " (" list ")"
        }
    }
}
' "${files[@]}" | sort)
# --files: the units to compile on their own instead (the build reads them):
# every unit of a clash but the first, every unit when a header is in it.
if [ "${1:-}" = "--files" ]; then
  [ -n "$clashes" ] || exit 0
  while IFS= read -r line; do
    dir=${line%%: *}
    list=${line##*(}
    list=${list%)}
    IFS=', ' read -r -a names <<<"$list"
    header=0
    for n in "${names[@]}"; do [[ $n == *.h ]] && header=1; done
    first=1
    for n in "${names[@]}"; do
      [[ $n == *.cpp ]] || continue
      if [ $first = 1 ] && [ $header = 0 ]; then first=0; continue; fi
      echo "$dir/$n"
    done
  done <<<"$clashes" | sort -u
  exit 0
fi
if [ -n "$clashes" ]; then
  echo "These file-scope names are defined in two files of one folder; rename one or share one helper" >&2
  echo "(CI compiles a folder's files in batches, where they meet):" >&2
  sed 's/^/  /' <<<"$clashes" >&2
  exit 1
fi
