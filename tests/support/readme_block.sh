# Sourced by the tests that run the README's recipes as the README prints
# them, so that the two cannot drift.
# readme_block README MARKER: the fenced block after the line "<!-- MARKER -->".
readme_block() {
  awk -v marker="<!-- $2 -->" '
    $0 == marker { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' "$1"
}
