#include "export/exportfile.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "fields/statefiles.h"
#include "grid/makegrids.h"
#include "netcdf/library.h"
#include "netcdf/schema.h"
#include "output/outputfile.h"
#include "report/failure.h"

namespace regrid2x::exporter {
namespace {

// Pairs a variable's id with the source of its values, so that the definitions and the later
// writes go through one list; w_extra alone tells W_EXTRA from W.
struct FieldVariable {
  int var;
  StateField field;  // or W for W_EXTRA
  bool w_extra;
};

// The values of a variable: the field's, or W's value after W.
const FieldArray& values_of(const FieldVariable& v, bool fine, const Fields& a, const FieldArray& w_extra) {
  if (v.w_extra) return w_extra;
  return fine ? fine_field(a, v.field) : coarse_field(a, v.field);
}

// On the grid of the state's files.
HeldPoints points_of(const FieldVariable& v, GridCells cells) { return file_of(v.field).points(cells); }

// The axes of the grid of the state's files: a fine state's are the fine
// ones of the grid of half its resolution.
GridAxes define_axes(int nc, bool fine, int bounds, NetcdfFormat format, GridCells cells) {
  return define_grid(nc, fine, bounds, format, fine ? cells.halved() : cells);
}

// The field variables of the grid and, for a coarse state, W_EXTRA; each
// with the attributes of its file n (F, U, W).
template <class AttributesOf>
std::vector<FieldVariable> define_fields(int nc, bool fine, const GridAxes& axes, NetcdfFormat format,
                                         AttributesOf attributes_of) {
  std::vector<FieldVariable> fields;
  for (const StateField f : state_fields) {
    // The distance from the start of the table is the file's index, which holds only while file_of
    // returns a reference into state_files and not to a copy.
    const auto n = static_cast<std::size_t>(&file_of(f) - state_files.data());
    fields.push_back({define_state_field(nc, f, fine, axes, format, attributes_of(n)), f, false});
  }
  // Only the coarse read yields these values, and they come from the W file, hence index 2.
  if (!fine) fields.push_back({define_w_extra(nc, axes, format, attributes_of(2)), StateField::W, true});
  return fields;
}

// coarse_f, fine_w: a file's role, as the copy names it.
std::string role_of(bool fine, std::size_t n) { return file_role(fine, state_files[n].letter); }

void put_globals(int nc, const std::string& path, const std::string& title, bool fine, GridCells cells,
                 const std::vector<NamedState>& states, const Maker& maker) {
  std::vector<std::array<std::int32_t, 3>> digits(states.size());
  std::transform(states.begin(), states.end(), digits.begin(), [](const NamedState& s) { return s.digits; });
  const std::string command = maker.command.empty() ? std::string(maker.tool) + (fine ? " --fine" : "") : maker.command;
  put_common_globals(
      nc, title + " of the slab-flow simulation, " + (fine ? "fine (" : "coarse (") + cells.words() + "), as saved",
      maker.tool, history_of(command, path, digits));
}

// One state, as the copy holds it: read first, for its files' SHA-256 are
// attributes.
Outcome write_one(const std::string& path, NetcdfFormat format, bool fine, const NamedState& state,
                  const std::optional<GridCells>& asked) {
  Fields a;
  FieldArray w_extra;
  const SavedState read = read_saved_state(state, fine, asked, a, w_extra);
  return write_netcdf_file(
      path, format, one_state_content(path, fine, state, read.sha256, a, w_extra, {"regrid2x-export", ""}, read.grid));
}

// A text variable along the states, each row a text of at most as many
// characters as the dimension `length` holds (padded with NULs, as netCDF's
// readers take them).
int define_texts(int nc, const std::string& name, int states, int length, const std::string& long_name) {
  int var;
  const int on[2] = {states, length};
  require_ok(netcdf_library().def_var(nc, name.c_str(), NC_CHAR, 2, on, &var));
  put_text(nc, var, long_name_attribute, long_name);
  put_text(nc, var, encoding_attribute, "utf-8");
  return var;
}

int define_length(int nc, const char* name, std::size_t length) {
  int dimension;
  require_ok(netcdf_library().def_dim(nc, name, length, &dimension));
  return dimension;
}

// Resizing pads a short text ("12" at length 3 gains one NUL) but would also cut a longer one
// without notice. The padding is needed because put_vara_text takes length characters from memory
// and does not stop at a NUL.
void put_text_row(int nc, int var, std::size_t row, std::size_t length, const std::string& text) {
  std::string padded = text;
  padded.resize(length, '\0');
  const std::size_t start[2] = {row, 0}, count[2] = {1, length};
  require_ok(netcdf_library().put_vara_text(nc, var, start, count, padded.data()));
}

// Several states along the dimension `state`, each read as it is written.
// The first state read before anything is written, for its grid is the
// series'.
Outcome write_several(const std::string& path, NetcdfFormat format, bool fine, const std::vector<NamedState>& states,
                      const std::optional<GridCells>& asked) {
  Fields a;
  FieldArray w_extra;
  const SavedState first = read_saved_state(states.front(), fine, asked, a, w_extra);
  return write_netcdf_file_where_it_lies(path, format,
                                         several_states_content(path, fine, states, a, {"regrid2x-export", ""},
                                                                first.grid, SeriesStart{&first, &w_extra, asked}));
}

}  // namespace

FileContent several_states_content(const std::string& path, bool fine, const std::vector<NamedState>& states, Fields& a,
                                   const Maker& maker, GridCells cells, const SeriesStart& start) {
  const std::size_t file_length = fine ? 6 : 4;  // f123hr, f123
  std::string listed;
  for (const NamedState& s : states)
    listed += std::string(listed.empty() ? "" : ", ") + "\"" + StateId{s.digits}.characters() + "\"";
  return [&states, &a, path, fine, maker, file_length, listed, cells, start](int nc, NetcdfFormat written_as,
                                                                             bool with_values) {
    int along;
    // The states along the record dimension, each a step to CDO and a
    // record to NCO.
    require_ok(netcdf_library().def_dim(nc, states_dimension, NC_UNLIMITED, &along));
    const int bnds = define_bounds_dimension(nc);
    GridAxes axes = define_axes(nc, fine, bnds, written_as, cells);
    axes.states = along;
    int digits;
    require_ok(netcdf_library().def_var(nc, states_dimension, NC_INT, 1, &along, &digits));
    put_text(nc, digits, long_name_attribute, state_long_name);
    const int name_length = define_length(nc, state_name_length_dimension, 3),
              file_name_length = define_length(nc, file_name_length_dimension, file_length),
              digest_length = define_length(nc, sha256_length_dimension, 64);
    const int names = define_texts(nc, state_names_variable, along, name_length, state_name_long_name);
    std::array<int, 3> file_names{}, digests{};
    for (std::size_t n = 0; n < file_names.size(); ++n) {
      file_names[n] =
          define_texts(nc, role_file(role_of(fine, n)), along, file_name_length, "the state's file it was read from");
      digests[n] = define_texts(nc, role_sha256(role_of(fine, n)), along, digest_length, "the SHA-256 of that file");
    }
    const std::vector<FieldVariable> fields = define_fields(nc, fine, axes, written_as, [&](std::size_t) {
      return Attributes{{coordinates_attribute, state_names_variable}};
    });
    put_globals(nc, path, "States " + listed, fine, cells, states, maker);
    require_ok(netcdf_library().enddef(nc));
    if (!with_values) {
      // Its last record made, so that the file of the definitions alone
      // has the length of the whole file.
      if (!start.whole_length) return;
      const std::size_t last[1] = {states.size() - 1}, one[1] = {1};
      const int no_number = 0;
      require_ok(netcdf_library().put_vara_int(nc, digits, last, one, &no_number));
      return;
    }
    put_grid(nc, axes, a);
    FieldArray own_w_extra;
    FieldArray& w_extra = start.w_extra != nullptr ? *start.w_extra : own_w_extra;
    for (std::size_t row = 0; row < states.size(); ++row) {
      const NamedState& s = states[row];
      const int number = s.digits[0] * 100 + s.digits[1] * 10 + s.digits[2];
      const std::size_t at[1] = {row}, one[1] = {1};
      require_ok(netcdf_library().put_vara_int(nc, digits, at, one, &number));
      put_text_row(nc, names, row, 3, StateId{s.digits}.characters());
      const SavedState read =
          row == 0 && start.first != nullptr ? *start.first : read_saved_state(s, fine, start.asked, a, w_extra);
      if (read.grid != cells) {
        throw failure(usage_status, "state \"" + StateId{s.digits}.characters() + "\" is of " + read.grid.text() +
                                        " and state \"" + StateId{states.front().digits}.characters() + "\" of " +
                                        cells.text() + ": a series holds states of one grid");
      }
      const std::array<std::string, 3>& sha256 = read.sha256;
      const std::array<std::string, 3> files = s.files();
      for (std::size_t n = 0; n < files.size(); ++n) {
        put_text_row(nc, file_names[n], row, file_length, files[n]);
        put_text_row(nc, digests[n], row, 64, sha256[n]);
      }
      for (const FieldVariable& v : fields) {
        put_field(nc, v.var, values_of(v, fine, a, w_extra), points_of(v, cells), row);
      }
    }
  };
}

FileContent one_state_content(const std::string& path, bool fine, const NamedState& state,
                              const std::array<std::string, 3>& sha256, const Fields& a, const FieldArray& w_extra,
                              const Maker& maker, GridCells cells) {
  return [&state, &sha256, &a, &w_extra, path, fine, maker, cells](int nc, NetcdfFormat written_as, bool with_values) {
    const std::array<std::string, 3> files = state.files();
    const int bnds = define_bounds_dimension(nc);
    const GridAxes axes = define_axes(nc, fine, bnds, written_as, cells);
    const std::vector<FieldVariable> fields = define_fields(nc, fine, axes, written_as, [&](std::size_t n) {
      return Attributes{{source_file_attribute, files[n]}};
    });
    put_globals(nc, path, "State \"" + StateId{state.digits}.characters() + "\"", fine, cells, {state}, maker);
    for (std::size_t n = 0; n < files.size(); ++n) {
      put_text(nc, NC_GLOBAL, role_file(role_of(fine, n)).c_str(), files[n]);
      put_text(nc, NC_GLOBAL, role_sha256(role_of(fine, n)).c_str(), sha256[n]);
    }
    require_ok(netcdf_library().enddef(nc));
    if (!with_values) return;
    put_grid(nc, axes, a);
    for (const FieldVariable& v : fields) put_field(nc, v.var, values_of(v, fine, a, w_extra), points_of(v, cells));
  };
}

Outcome write_export(const std::string& path, NetcdfFormat format, bool fine, const std::vector<NamedState>& states,
                     const std::optional<GridCells>& asked) {
  return states.size() == 1 ? write_one(path, format, fine, states.front(), asked)
                            : write_several(path, format, fine, states, asked);
}

}  // namespace regrid2x::exporter
