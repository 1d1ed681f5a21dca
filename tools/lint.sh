#!/bin/sh
# The habits of the sources, as CI keeps them: every source formatted as
# .clang-format says, and clean under the checks of .clang-tidy.  The
# generated tables (pow5_table.h, viridis.h) are left out.
#   tools/lint.sh format CLANG_FORMAT
#   tools/lint.sh tidy CLANG_TIDY BUILD   (BUILD holds compile_commands.json)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
sources() { git ls-files "$@" | grep -v -e 'pow5_table\.h$' -e 'viridis\.h$'; }
case "${1:-}" in
  format)
    sources '*.cpp' '*.h' | xargs "$2" --dry-run -Werror
    ;;
  tidy)
    # Each translation unit on its own, two at a time; the headers of src/
    # are checked where they are included.
    sources 'src/*.cpp' | xargs -n 1 -P 2 "$2" -p "$3" --quiet
    ;;
  *)
    echo "usage: tools/lint.sh format CLANG_FORMAT | tidy CLANG_TIDY BUILD" >&2
    exit 2
    ;;
esac
