/*
 * Lays a finished check result out as one NetCDF file, definitions first and values second.
 * define_copy declares both grids, each field's coarse, fine and round-trip variables and the
 * global attributes, and returns a list that ties each variable id to its values and points. The
 * callback in write_netcdf_copy then writes the two grids and walks that list, so a variable
 * missing from the list would be defined but never filled. The list points into the CheckResult,
 * which has to stay alive until the last value is written.
 */
#include "check/copy/netcdfcopy.h"

#include <string>
#include <vector>

#include "fields/statefiles.h"
#include "netcdf/gridfile.h"
#include "netcdf/library.h"
#include "netcdf/schema.h"
#include "output/outputfile.h"

namespace regrid2x::check {
namespace {

// A field variable and the values it holds at the points of its file.
struct FieldVariable {
  int var;
  // Not owned: it points to an array inside the CheckResult, or for the round trip inside its
  // figures.
  const FieldArray* values;
  HeldPoints points;
};

// The copy's dimensions, variables and attributes, then the end of its
// definition; returns the field variables to be written.
std::vector<FieldVariable> define_copy(int nc, const std::string& path, const CheckResult& r, NetcdfFormat format,
                                       GridAxes& coarse_axes, GridAxes& fine_axes) {
  std::vector<FieldVariable> fields;
  // Both grids share this one dimension of cell edges, so its id must exist before either grid is
  // defined.
  const int bnds = define_bounds_dimension(nc);
  // The axes go back to the caller because their coordinates can be written only after the
  // definition has ended.
  coarse_axes = define_grid(nc, false, bnds, format, r.grid);
  fine_axes = define_grid(nc, true, bnds, format, r.grid);
  for (const StateField f : state_fields) {
    const StateFile& file = file_of(f);
    const std::string name = name_of(f);
    const std::string& coarse_file = r.record(file, false).name;
    const std::string& fine_file = r.record(file, true).name;
    const std::string what = field_long_name(f);
    fields.push_back({define_state_field(nc, f, false, coarse_axes, format, {{source_file_attribute, coarse_file}}),
                      &coarse_field(r.coarse, f), file.points(r.grid)});
    fields.push_back({define_state_field(nc, f, true, fine_axes, format, {{source_file_attribute, fine_file}}),
                      &r.fine[f], file.points(r.grid.doubled())});
    // The fine values averaged over each coarse cell, or along each coarse
    // face (the two fine values on it).
    const std::string cell_methods = f == StateField::U   ? z_dimension(Staggering::Centre, false) + ": mean"
                                     : f == StateField::W ? x_dimension(Staggering::Centre, false) + ": mean"
                                                          : "area: mean";
    const std::string trip = what + ", fine averaged onto the coarse points minus coarse";
    std::string comment = name;
    comment += "2 averaged onto the points of ";
    comment += name;
    comment += " (2 x 2 fine cells, or the two fine values on a coarse face) minus ";
    comment += name;
    comment += ", in the field's own units; the report's round trip is the largest |";
    comment += name;
    comment += "_round_trip| over ";
    comment += name;
    comment += "'s max - min";
    // The differences lie on the coarse points, hence the coarse axes, and both source files are
    // named because both enter each value.
    fields.push_back({define_field(nc, round_trip_variable(name), file.points(r.grid), coarse_axes, format, trip,
                                   {{source_file_fine_attribute, fine_file},
                                    {source_file_coarse_attribute, coarse_file},
                                    {cell_methods_attribute, cell_methods},
                                    {comment_attribute, comment}}),
                      &r.figures[f].round_trip_difference, file.points(r.grid)});
  }
  // The value after W on each line of the coarse W file, which regrid2x
  // reads and drops: with it the copy holds the whole state.
  const StateFile& w_file = file_of(StateField::W);
  const std::string& w_name = r.record(w_file, false).name;
  // This has no fine counterpart: only the coarse W file carries the value, one for each point of
  // W.
  fields.push_back({define_w_extra(nc, coarse_axes, format, {{source_file_attribute, w_name}}), &r.coarse_w_extra,
                    w_file.points(r.grid)});

  put_common_globals(nc,
                     "State \"" + r.state + "\" of the slab-flow simulation, coarse (" + r.grid.words() +
                         ") and fine (" + r.grid.doubled().words() + ")",
                     "regrid2x-check", history_of("regrid2x-check --netcdf", path, {r.digits}));
  for (const FileRecord& f : r.files) {
    put_text(nc, NC_GLOBAL, role_file(f.role()).c_str(), f.name);
    put_text(nc, NC_GLOBAL, role_sha256(f.role()).c_str(), f.sha256);
  }
  put_text(nc, NC_GLOBAL, comparison_attribute, verdict_line(r));
  // Ends define mode, so every dimension, variable and attribute has to be set above this line and
  // every value written after it.
  require_ok(netcdf_library().enddef(nc));
  return fields;
}

}  // namespace

Outcome write_netcdf_copy(const std::string& path, const CheckResult& r, NetcdfFormat format) {
  // The definitions follow written_as, the format handed to the callback, and not the format asked
  // for.
  return write_netcdf_file(path, format, [&](int nc, NetcdfFormat written_as, bool with_values) {
    GridAxes coarse_axes, fine_axes;
    const std::vector<FieldVariable> fields = define_copy(nc, path, r, written_as, coarse_axes, fine_axes);
    // Without values the callback leaves a complete definition and writes no data.
    if (!with_values) return;
    put_grid(nc, coarse_axes, r.coarse);
    // The coarse fields are passed here too, since they carry the coordinates of both grids.
    put_grid(nc, fine_axes, r.coarse);
    for (const FieldVariable& w : fields) put_field(nc, w.var, *w.values, w.points);
  });
}

}  // namespace regrid2x::check
