#!/bin/sh
# The habits of the sources, as the lint workflow keeps them: every source
# formatted as .clang-format says, and the sources of src/ clean under the
# checks of .clang-tidy.  The generated tables (pow5_table.h, viridis.h) are
# left out.
#   tools/lint.sh format CLANG_FORMAT
#   tools/lint.sh tidy CLANG_TIDY BUILD HEADER_FILTER
# BUILD holds compile_commands.json; HEADER_FILTER matches the headers of
# src/ as the sources include them (BUILD/layers/...), and nothing else, so
# that what is checked does not depend on the folder the clone sits in.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
sources() { git ls-files "$@" | grep -v -e 'pow5_table\.h$' -e 'viridis\.h$'; }
case "${1:-}" in
  format)
    sources '*.cpp' '*.h' | xargs "$2" --dry-run -Werror
    ;;
  tidy)
    # Each translation unit on its own, on every core; a header is checked
    # in every source that includes it.
    # clang's own count of the warnings it generated (and clang-tidy
    # suppressed) is left out of the output.
    out=$(mktemp)
    trap 'rm -f "$out"' EXIT
    status=0
    # The tests beside their code (src/*/*_test.cpp) are the tests' own,
    # built only with them.
    sources 'src/*.cpp' | grep -v '_test\.cpp$' | xargs -n 1 -P "$(nproc)" "$2" -p "$3" --quiet --header-filter="$4" >"$out" 2>&1 ||
      status=$?
    grep -v -E '^[0-9]+ warnings? generated\.$' "$out" || true
    exit "$status"
    ;;
  *)
    echo "usage: tools/lint.sh format CLANG_FORMAT | tidy CLANG_TIDY BUILD HEADER_FILTER" >&2
    exit 2
    ;;
esac
