/*
 * Turns the arguments of regrid2x-refine into a RefineOptions or a text to print, or throws a
 * usage failure. A table of rules ties the options to fields of one local RefineOptions, which are
 * filled while parse_command runs. The operands are taken from its answer afterwards, and the
 * limit on --grid is tested once that option has been read.
 */
#include "refine/options.h"

#include <charconv>
#include <string>

#include "refine/statuses.h"

namespace regrid2x::refine {
namespace {

// The grid limits are spelled out by hand here, so a change to GridCells::most_z has to be carried
// into this text too.
constexpr const char* help_text =
    "Usage: regrid2x-refine [--grid NXxNZ] [--fine] [--force] [--exact-text]\n"
    "                       [--threads N] N1 N2 N3 [DIR]\n"
    "Write a state of any grid of the family on the grid of twice the resolution.\n"
    "\n"
    "Reads the state's coarse files fN1N2N3, uN1N2N3, wN1N2N3 in the current\n"
    "folder (or with --fine its fine files ...hr) on their grid, NX x NZ cells\n"
    "with NX = 4 NZ and NZ a power of two from 4 to 1024, and writes the fine\n"
    "files ...hr on the grid of 2 NX x 2 NZ cells into DIR (default: the current\n"
    "folder), by regrid2x's rules: on 512 x 128 its files are regrid2x's bytes.\n"
    "The grid is found from the F file's first record, 512 x 128 where it names\n"
    "no other; each digit is 0..9, a 0 a blank in the names.\n"
    "\n"
    "  --grid NXxNZ     the grid of the files read (16x4 ... 4096x1024); their\n"
    "                   first and last records must hold its coordinates\n"
    "  --fine           read the fine files ...hr instead of the coarse ones\n"
    "  --force          replace fine files that exist already\n"
    "  --exact-text     write each value as the shortest text that reads back as\n"
    "                   the same double, instead of regrid2x's five digits\n"
    "  --threads N      the threads to use (default: the cores it may use); the\n"
    "                   files are the same bytes whatever N\n"
    "  --help           display this help and exit\n"
    "  --version        output version information and exit\n"
    "\n"
    "All three files are written and synced before the first is put in place,\n"
    "and put in place whole or not at all; a file read is never written.\n";

// Returns an empty string on success and the complaint otherwise, writing threads only on success.
// The whole text must be the number: "8x" stops short of the end, "+8" does not parse, and a value
// too big for int sets error. "0" is refused, so a 0 in RefineOptions can only mean that no count
// was given.
std::string take_threads(const char* text, int& threads) {
  const std::string value = text;
  int n = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (value.empty() || error != std::errc{} || end != value.data() + value.size() || n < 1 || n > 1024) {
    return "invalid count '" + value + "' for '--threads': a whole number from 1 to 1024";
  }
  threads = n;
  return {};
}

}  // namespace

RefineCommand parse_refine_command(int argc, char** argv) {
  RefineOptions o;
  // The threads rule holds a reference to o, so o is declared first and must outlive the parse.
  const CommandRules rules{help_text,
                           statuses,
                           statuses_after,
                           {grid_option(o.grid),
                            switch_option("fine", o.fine),
                            switch_option("force", o.force),
                            switch_option("exact-text", o.exact_text),
                            {"threads", true, [&](const char* v) { return take_threads(v, o.threads); }}},
                           3,
                           "missing operands: N1 N2 N3 name the state",
                           "too many operands: N1 N2 N3 name the state, and DIR where its fine files go",
                           1};
  Asked asked = parse_command(rules, argc, argv);
  // Leaves before the operands are looked at, so a request for text needs no state named; digits
  // and folder keep their defaults.
  if (asked.text) return {o, std::move(asked.text)};
  if (asked.operands.size() > 4) {
    throw usage_failure("too many operands: N1 N2 N3 name the state, and DIR where its fine files go");
  }
  // Gets a bare pointer without a count, so the three digits must be present by now.
  o.digits = take_digits(asked.operands.data());
  if (asked.operands.size() == 4) {
    o.folder = asked.operands[3];
    // An empty folder in the options means the current one, so an explicit "" would silently write
    // there if it were let through.
    if (o.folder.empty()) throw usage_failure("the folder DIR needs a name");
  }
  // Doubling must stay within the family: 4096x1024 is the largest grid accepted and 8192x2048 is
  // refused. Without --grid the size is not known yet, and run_refine hands refuse_the_top to the
  // reading of the state instead.
  if (o.grid && o.grid->cells_z > GridCells::most_z / 2) {
    throw usage_failure("the grid " + o.grid->text() +
                        " is the top of the family: it has no grid of twice the resolution to be refined to");
  }
  return {o, std::nullopt};
}

}  // namespace regrid2x::refine
