/*
 * Builds the export's description of a state and either renders it as a whole netCDF file in
 * memory or takes only its text attributes. export_image needs real arrays, so it allocates fields
 * and computes the grid's coordinates, while the two attribute functions pass empty fields. Each
 * turns a failed Outcome into an exception, so a returned result is complete.
 */
#include "python/layout.h"

#include "base/stateid.h"
#include "driver/steps.h"
#include "export/exportfile.h"
#include "fields/fields.h"
#include "grid/makegrids.h"
#include "netcdf/gridfile.h"
#include "output/outcome.h"

namespace regrid2x::python {
namespace {

StateId state_of(const Digits& digits, bool fine) { return {digits, fine ? Grid::Fine : Grid::Coarse}; }

}  // namespace

std::optional<NamedBy> state_of_f_name(const std::string& name) {
  const std::optional<StateFileName> named = read_state_file_name(name);
  // The naming rule also reads the U and W names, so "u123hr" is a state's file but still gives
  // none here.
  if (!named || named->letter != 'f') return std::nullopt;
  return NamedBy{named->state.digits, named->state.fine()};
}

std::array<std::string, 3> file_names(const Digits& digits, bool fine) { return state_of(digits, fine).file_names(); }

std::string export_image(const Digits& digits, bool fine, const std::array<std::string, 3>& sha256,
                         const std::string& command, const std::string& f_path, GridCells grid) {
  const exporter::NamedState state{digits, name_state(state_of(digits, fine))};
  Fields zero;
  // The grid passed in is that of the state's own files, but allocfields is given the coarse one
  // along with the fine flag: for a fine state on 512x128 it gets 256x64.
  allocfields(zero, fine ? grid.halved() : grid, fine);
  // Only the coordinate arrays are filled; the field values stay as allocated.
  makegrids(zero.X, zero.Z, zero.X_U, zero.Z_W, zero.X2, zero.Z2, zero.X_U2, zero.Z_W2);
  const FieldArray no_w_extra = field_array(grid, Staggering::Centre);
  std::string image;
  const Outcome made = make_netcdf_image(
      "state.nc",
      exporter::one_state_content(f_path, fine, state, sha256, zero, no_w_extra, {command.c_str(), command}, grid),
      image);
  if (!made.done()) throw failure_of(made, "cannot make the state's NetCDF layout");
  return image;
}

// The arguments must match those export_image gives one_state_content, apart from the empty
// arrays, or the attributes would no longer be those of that file.
TextAttributes export_attributes(const Digits& digits, bool fine, const std::array<std::string, 3>& sha256,
                                 const std::string& command, const std::string& f_path, GridCells grid) {
  const exporter::NamedState state{digits, name_state(state_of(digits, fine))};
  // The definitions alone use no values.
  const Fields none;
  const FieldArray no_w_extra;
  TextAttributes attributes;
  const Outcome made = text_attributes_of(
      exporter::one_state_content(f_path, fine, state, sha256, none, no_w_extra, {command.c_str(), command}, grid),
      attributes);
  if (!made.done()) throw failure_of(made, "cannot make the state's NetCDF layout");
  return attributes;
}

TextAttributes series_attributes(const std::vector<Digits>& states, bool fine, const std::string& command,
                                 const std::string& path, GridCells grid) {
  std::vector<exporter::NamedState> named;
  named.reserve(states.size());
  for (const Digits& d : states) named.push_back({d, name_state(state_of(d, fine))});
  // Stays empty, as only the definitions are read.
  Fields none;
  // The attributes alone: no room for the states' values.
  exporter::SeriesStart attributes_alone;
  attributes_alone.whole_length = false;
  TextAttributes attributes;
  const Outcome made = text_attributes_of(
      exporter::several_states_content(path, fine, named, none, {command.c_str(), command}, grid, attributes_alone),
      attributes);
  if (!made.done()) throw failure_of(made, "cannot make the state's NetCDF layout");
  return attributes;
}

}  // namespace regrid2x::python
