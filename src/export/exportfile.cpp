#include "export/exportfile.h"

#include <string>
#include <vector>

#include "fields/statefiles.h"
#include "netcdf/library.h"
#include "netcdf/schema.h"
#include "output/outputfile.h"

namespace regrid2x::exporter {
namespace {

struct FieldVariable {
  int var;
  const FieldArray* values;
  HeldPoints points;
};

std::vector<FieldVariable> define_export(int nc, const std::string& path, const SavedState& s, NetcdfFormat format,
                                         GridAxes& axes) {
  std::vector<FieldVariable> fields;
  const int bnds = define_bounds_dimension(nc);
  axes = define_grid(nc, s.fine, bnds, format);
  for (const StateField f : state_fields) {
    const StateFile& file = file_of(f);
    const auto n = static_cast<std::size_t>(&file - state_files.data());
    fields.push_back({define_state_field(nc, f, s.fine, axes, format, s.names[n]),
                      s.fine ? &fine_field(s.a, f) : &coarse_field(s.a, f),
                      s.fine ? file.fine_points() : file.coarse_points()});
  }
  if (!s.fine) {
    fields.push_back(
        {define_w_extra(nc, axes, format, s.names[2]), &s.w_extra, file_of(StateField::W).coarse_points()});
  }
  put_text(nc, NC_GLOBAL, "Conventions", "CF-1.10");
  put_text(nc, NC_GLOBAL, "title",
           "State \"" + s.state + "\" of the slab-flow simulation, " +
               (s.fine ? "fine (1024 x 256)" : "coarse (512 x 128)") + ", as saved");
  put_text(nc, NC_GLOBAL, "source", "regrid2x-export (regrid2x) " REGRID2X_VERSION);
  put_text(nc, NC_GLOBAL, "history", history_of(s.fine ? "regrid2x-export --fine" : "regrid2x-export", path, s.digits));
  for (std::size_t n = 0; n < s.names.size(); ++n) {
    // coarse_f, fine_w: the file's role, as the copy names it.
    const std::string role = std::string(s.fine ? "fine_" : "coarse_") + state_files[n].letter;
    put_text(nc, NC_GLOBAL, (role + "_file").c_str(), s.names[n]);
    put_text(nc, NC_GLOBAL, (role + "_sha256").c_str(), s.sha256[n]);
  }
  require_ok(netcdf_library().enddef(nc));
  return fields;
}

}  // namespace

Outcome write_export(const std::string& path, NetcdfFormat format, const SavedState& s) {
  return write_netcdf_file(path, format, [&](int nc, bool with_values) {
    GridAxes axes;
    const std::vector<FieldVariable> fields = define_export(nc, path, s, format, axes);
    if (!with_values) return;
    put_grid(nc, axes, s.a);
    for (const FieldVariable& v : fields) put_field(nc, v.var, *v.values, v.points);
  });
}

}  // namespace regrid2x::exporter
