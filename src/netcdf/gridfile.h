// A NetCDF file on a state's grid, as the check's copy and the diff's file
// both write it: the copy's schema of dimensions, coordinates and cell
// bounds, its field variables, and the whole file made in memory and
// written through the careful output writer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fields/fields.h"
#include "fields/statefiles.h"
#include "output/outcome.h"
#include "output/outputoptions.h"

namespace regrid2x {

// A failed call of the library raises its own message as a NotDone.
void require_ok(int status);

// A text attribute of a variable (or of the file: NC_GLOBAL).
void put_text(int ncid, int varid, const char* name, const std::string& value);

// The four axes of a grid's points (x and z of the cell centres, x of the
// u-points, z of the w-points), each a dimension with its coordinate
// variable and the bounds of its cells.
struct GridAxes {
  bool fine = false;
  // The grid of the axes' points: the coarse grid, or its double with fine.
  GridCells cells = GridCells::regrid2x_coarse();
  std::array<int, 4> dimensions{}, coordinates{}, bounds{};
  // The dimension of the states, in a file of several (none: -1): each
  // field variable lies along it first.
  int states = -1;
};

// The dimension of two bounds, bnds, once a file.
int define_bounds_dimension(int ncid);

// The axes of a grid, coarse or fine, with their attributes: of the grid of
// coarse cells given (regrid2x's unless another), or with fine its double.
GridAxes define_grid(int ncid, bool fine, int bounds_dimension, NetcdfFormat format,
                     GridCells coarse = GridCells::regrid2x_coarse());

// Their coordinates and bounds, from the grid's own coordinates (makegrids)
// in grid.
void put_grid(int ncid, const GridAxes& axes, const Fields& grid);

// A field variable on the points p of a file, z before x (after the
// states, in a file of several), with its long name, units "1" and further
// text attributes, in order.
using Attributes = std::vector<std::pair<const char*, std::string>>;
int define_field(int ncid, const std::string& name, const HeldPoints& p, const GridAxes& axes, NetcdfFormat format,
                 const std::string& long_name, const Attributes& attributes = {});

// A field of a saved state on one grid, as every file on the schema holds
// it: TEMP (or TEMP2 on the fine grid), its long name ("temperature, coarse
// grid") and further attributes (the file it was read from, source_file).
int define_state_field(int ncid, StateField field, bool fine, const GridAxes& axes, NetcdfFormat format,
                       const Attributes& attributes);

// The value after W on each line of the coarse W file, W_EXTRA, on the
// coarse axes.
int define_w_extra(int ncid, const GridAxes& axes, NetcdfFormat format, const Attributes& attributes);

// The values of a field at the points p, a level at a time; in a file of
// several states, those of the state with that index.
void put_field(int ncid, int varid, const FieldArray& values, const HeldPoints& p,
               std::optional<std::size_t> state = std::nullopt);

// The command that made a file, as its history attribute gives it: the
// command and its options ("regrid2x-check --netcdf"), the file's bare name
// and the digits of each state, and no date, so that the file is the same on every run.
std::string history_of(const std::string& command, const std::string& path,
                       const std::vector<std::array<std::int32_t, 3>>& states);

// The global attributes of every file on the schema, in this order:
// Conventions (CF-1.10), title, source (the tool and its version, "regrid2x-
// check (regrid2x) 1.0.0") and, where one is given, history.
void put_common_globals(int ncid, const std::string& title, const char* tool, const std::string& history);

// "temperature", "horizontal velocity".
const char* field_long_name(StateField field);

// The file at path, made by content: called on a file in memory of the
// format given, it defines every dimension, variable and attribute, ends
// the definitions and, when asked for the values, writes them.  The same
// content gives the same bytes for the same file name.  (A netCDF-4 file is
// sized first as the netCDF-3 file of the same content.)
using FileContent = std::function<void(int ncid, NetcdfFormat format, bool with_values)>;
Outcome write_netcdf_file(const std::string& path, NetcdfFormat format, const FileContent& content);

// The same, for a file that content writes a state at a time: into a
// regular file (its temporary, or the file in place) by libnetcdf itself, so
// that the memory it takes does not grow with the file; any other output (a
// FIFO, a device) made in memory as write_netcdf_file makes it.
Outcome write_netcdf_file_where_it_lies(const std::string& path, NetcdfFormat format, const FileContent& content);

// The netCDF-3 file that content makes under the name given, as
// write_netcdf_file makes it, into image and nowhere else: the view of a
// file that a reader in the process takes without a file between.
Outcome make_netcdf_image(const std::string& name, const FileContent& content, std::string& image);

// The text attributes that content gives the file and each variable, in
// their order, from its definitions alone (nothing written): the file's
// under the name "", each variable's under its own.
using TextAttributes = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;
Outcome text_attributes_of(const FileContent& content, TextAttributes& attributes);

}  // namespace regrid2x
