/*
 * Turns the command line into the options of a run, or into a text to print for --help and
 * --version. The shared parser fills the options through references held by the rules; what it
 * cannot judge is checked after it returns: that --w-extra was given, that the folder has a name
 * and that the grid can be halved. Refusals are thrown as usage failures, before a state file is
 * touched.
 */
#include "coarsen/options.h"

#include <optional>
#include <string>

#include "coarsen/statuses.h"

namespace regrid2x::coarsen {
namespace {

// The exit statuses are not listed here: the shared parser appends them from the rules' table.
constexpr const char* help_text =
    "Usage: regrid2x-coarsen [--grid NXxNZ] [--fine] [--force] --w-extra VALUE\n"
    "                        N1 N2 N3 DIR\n"
    "Write a state of any grid of the family on the grid of half the resolution.\n"
    "\n"
    "Reads the state's coarse files fN1N2N3, uN1N2N3, wN1N2N3 in the current\n"
    "folder (or with --fine its fine files ...hr) on their grid, NX x NZ cells\n"
    "with NX = 4 NZ and NZ a power of two from 8 to 2048, and writes the coarse\n"
    "files fN1N2N3, uN1N2N3, wN1N2N3 on the grid of NX/2 x NZ/2 cells into DIR,\n"
    "as regrid2x-restart writes them: each value the shortest text that reads\n"
    "back as the same double.  Each coarse cell takes the mean of its four fine\n"
    "cells, each coarse face the mean of its two fine faces, so that means and\n"
    "fluxes stay the fine ones to rounding.  The grid is found from the F file's\n"
    "first record, 512 x 128 where it names no other; each digit is 0..9, a 0 a\n"
    "blank in the names.\n"
    "\n"
    "  --grid NXxNZ     the grid of the files read (32x8 ... 8192x2048); their\n"
    "                   first and last records must hold its coordinates\n"
    "  --fine           read the fine files ...hr instead of the coarse ones\n"
    "  --force          replace files that exist already\n"
    "  --w-extra VALUE  the value after W on every line of the coarse W file\n"
    "  --help           display this help and exit\n"
    "  --version        output version information and exit\n"
    "\n"
    "All three files are written and synced before the first is put in place,\n"
    "and put in place whole or not at all; a file read is never written.\n";

}  // namespace

CoarsenCommand parse_coarsen_command(int argc, char** argv) {
  CoarsenOptions o;
  // Optional, so that a missing option can be told from --w-extra 0, which is a valid value.
  std::optional<double> w_extra;
  const CommandRules rules{help_text,
                           statuses,
                           statuses_after,
                           {grid_option(o.grid), switch_option("fine", o.fine), switch_option("force", o.force),
                            number_option("w-extra", w_extra)},
                           4,
                           "missing operands: N1 N2 N3 name the state, and DIR where its coarser files go",
                           "too many operands: N1 N2 N3 name the state, and DIR where its coarser files go"};
  Asked asked = parse_command(rules, argc, argv);
  // Returned before the checks below, so that --help works without --w-extra or operands.
  if (asked.text) return {o, std::move(asked.text)};
  if (!w_extra) throw usage_failure("--w-extra VALUE is needed: the value after W on every line of the coarse W file");
  o.w_extra = *w_extra;
  // The parser has refused fewer than four operands, so indexes 0 to 3 exist.
  o.digits = take_digits(asked.operands.data());
  o.folder = asked.operands[3];
  // An empty argument counts as an operand, and the run puts "/" after the folder: "" would give
  // /f123, a file in the root folder.
  if (o.folder.empty()) throw usage_failure("the folder DIR needs a name");
  // 16x4 has 4 cells in z, fewer than 8, and is refused; 32x8 passes and becomes 16x4. Without
  // --grid the grid is known only once the files are read, and the run refuses it there.
  if (o.grid && o.grid->cells_z < 2 * GridCells::fewest_z) {
    throw usage_failure("the grid " + o.grid->text() +
                        " is the bottom of the family: it has no grid of half the resolution to be coarsened to");
  }
  return {o, std::nullopt};
}

}  // namespace regrid2x::coarsen
