/*
 * Writes A, B and A - B of each compared field into one NetCDF file, with the names, digests and
 * tolerances behind them as attributes. write_diff_netcdf passes a callback to write_netcdf_file;
 * it first runs define_file, which declares everything and leaves define mode, and then puts the
 * grid and the values if they are wanted. The variables carry pointers into the DiffResult, which
 * must therefore outlive the writing. The digests form one flat list, three to a state: A from 0,
 * B from 3, C from 6.
 */
#include "diff/copy/diffnetcdf.h"

#include <cassert>
#include <vector>

#include "base/shellword.h"
#include "netcdf/library.h"
#include "netcdf/schema.h"
#include "output/outputfile.h"

namespace regrid2x::diff {
namespace {

void put_double(int nc, int var, const char* name, double value) {
  require_ok(netcdf_library().put_att_double(nc, var, name, NC_DOUBLE, 1, &value));
}

// The command that made the file, each name one word: "regrid2x-diff
// --abs 0.001 --netcdf d.nc 'run1/f  1hr' run2/f1hr".
std::string history(const DiffResult& r, const std::string& path) {
  // Options at their default of 0 or empty are left out. The output appears by its file name
  // without the folder, so the same file written elsewhere has the same history.
  std::string h = "regrid2x-diff";
  if (r.tolerances.abs > 0) h += " --abs " + tolerance_text(r.tolerances.abs);
  if (r.tolerances.rel > 0) h += " --rel " + tolerance_text(r.tolerances.rel);
  // Several grids become one word, such as 512x128,256x64.
  std::string grids;
  for (const GridCells& g : r.asked_grids) {
    if (!grids.empty()) grids += ',';
    grids += g.text();
  }
  if (!grids.empty()) h += " --grid " + grids;
  h += " --netcdf " + shell_word(file_name_of(path)) + " " + shell_word(r.a) + " " + shell_word(r.b);
  return r.c.empty() ? h : h + " " + shell_word(r.c);
}

// The three files of a state and their digests, each list in the order F, U, W.
std::string joined(const DiffResult& r, std::size_t first, bool digests) {
  // first is 0, 3 or 6 for A, B or C; the names or digests are parted by single blanks.
  std::string s;
  for (std::size_t n = first; n < first + 3; ++n) {
    if (!s.empty()) s += ' ';
    s += digests ? r.sha256[n].sha256 : r.sha256[n].path;
  }
  return s;
}

// A defined variable's id with the values and points to write under it later; the pointers own
// nothing.
struct Variable {
  int var;
  const FieldArray* values;
  const HeldPoints* points;
};

std::vector<Variable> define_file(int nc, const DiffResult& r, const std::string& path, NetcdfFormat format,
                                  GridAxes& axes) {
  const int bnds = define_bounds_dimension(nc);
  // For a fine result the cells go in halved, so 1024x256 is passed as 512x128.
  axes = define_grid(nc, r.fine, bnds, format, r.fine ? r.cells.halved() : r.cells);
  std::vector<Variable> variables;
  for (const FieldPanels& p : r.panels) {
    const std::string what =
        p.field ? field_long_name(*p.field) : "the value after W on each line of the coarse W file";
    // The file's place within its state, 0 to 2: A's entry in the digest list is file itself, B's
    // is 3 + file.
    const std::size_t file = r.columns[p.column].file;
    variables.push_back({define_field(nc, a_variable(p.variable), p.points, axes, format, what + ", A",
                                      {{source_file_attribute, r.sha256[file].path}}),
                         &p.a, &p.points});
    variables.push_back({define_field(nc, b_variable(p.variable), p.points, axes, format, what + ", B",
                                      {{source_file_attribute, r.sha256[3 + file].path}}),
                         &p.b, &p.points});
    const int difference =
        define_field(nc, a_minus_b_variable(p.variable), p.points, axes, format, what + ", A - B",
                     {{comment_attribute,
                       "the double a - b at each point, as numpy computes it: +-inf "
                       "where it overflows, NaN where either value is NaN (or both "
                       "are the same infinity); its least, greatest and mean value over the points where "
                       "both are finite as attributes"}});
    const ColumnDiff& d = r.columns[p.column];
    // The three figures stand or fall together: without a least difference there is nothing to
    // average, and the attributes are left out.
    if (d.min_difference.any) {
      put_double(nc, difference, min_a_minus_b_attribute, d.min_difference.value);
      put_double(nc, difference, max_a_minus_b_attribute, d.max_difference.value);
      put_double(nc, difference, mean_a_minus_b_attribute, d.mean_difference);
    }
    // orders may be empty, so that is tested before it is indexed; a column may also have no order
    // of its own.
    if (!r.orders.empty() && r.orders[p.column].order) {
      put_double(nc, difference, order_attribute, *r.orders[p.column].order);
    }
    variables.push_back({difference, &p.difference, &p.points});
  }
  const std::string cells = r.cells.words();
  const std::string states = r.c.empty() ? "Two states" : "Three states";
  put_common_globals(nc,
                     r.across ? states + " of the slab-flow simulation compared on " + cells + ", and their difference"
                              : states + " of the slab-flow simulation and their difference, " +
                                    (r.fine ? "fine (" : "coarse (") + cells + ")",
                     "regrid2x-diff", history(r, path));
  // The three files of each state in one attribute each, as scripts read
  // them, and each file's name and SHA-256 an attribute of its own, so
  // that a name with blanks stays one name.
  put_text(nc, NC_GLOBAL, a_file_attribute, joined(r, 0, false));
  put_text(nc, NC_GLOBAL, a_sha256_attribute, joined(r, 0, true));
  put_text(nc, NC_GLOBAL, b_file_attribute, joined(r, 3, false));
  put_text(nc, NC_GLOBAL, b_sha256_attribute, joined(r, 3, true));
  if (!r.c.empty()) {
    put_text(nc, NC_GLOBAL, c_file_attribute, joined(r, 6, false));
    put_text(nc, NC_GLOBAL, c_sha256_attribute, joined(r, 6, true));
  }
  if (names_grid(r)) put_text(nc, NC_GLOBAL, compared_on_attribute, r.cells.text());
  if (!r.coarsened.empty()) put_text(nc, NC_GLOBAL, coarsened_attribute, coarsenings_text(r));
  for (std::size_t n = 0; n < r.sha256.size(); ++n) {
    // n / 3 picks the state and n % 3 the file: n = 4 is B and the second letter, which gives
    // B_u_file.
    const std::string role = diff_file_role(static_cast<char>('A' + n / 3), state_files[n % 3].letter);
    put_text(nc, NC_GLOBAL, role_file(role).c_str(), r.sha256[n].path);
    put_text(nc, NC_GLOBAL, role_sha256(role).c_str(), r.sha256[n].sha256);
  }
  put_double(nc, NC_GLOBAL, abs_tolerance_attribute, r.tolerances.abs);
  put_double(nc, NC_GLOBAL, rel_tolerance_attribute, r.tolerances.rel);
  put_text(nc, NC_GLOBAL, comparison_attribute, diff_verdict_line(r));
  // Definitions end here: the classic formats take no values before this call, and new attributes
  // belong before it.
  require_ok(netcdf_library().enddef(nc));
  return variables;
}

}  // namespace

Outcome write_diff_netcdf(const std::string& path, const DiffResult& r, NetcdfFormat format) {
  assert(r.grid != nullptr && r.sha256.size() == (r.c.empty() ? 6 : 9));  // compared with the fields and digests asked
  return write_netcdf_file(path, format, [&](int nc, NetcdfFormat written_as, bool with_values) {
    // The ids in axes and variables belong to this nc, so each call of the callback defines them
    // afresh instead of keeping them from an earlier one.
    GridAxes axes;
    const std::vector<Variable> variables = define_file(nc, r, path, written_as, axes);
    if (!with_values) return;
    put_grid(nc, axes, *r.grid);
    for (const Variable& v : variables) put_field(nc, v.var, *v.values, *v.points);
  });
}

}  // namespace regrid2x::diff
