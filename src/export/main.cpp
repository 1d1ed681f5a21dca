// regrid2x-export: saved states, coarse or fine, as they stand in their
// folder, into one NetCDF file on the copy's schema, so that xarray, ncview
// and CDO open states that were never regridded, side by side.
#include "export/options.h"
#include "export/run.h"
#include "report/companion.h"

int main(int argc, char** argv) {
  // The values as regrid2x reads them.
  return regrid2x::run_companion("regrid2x-export", argc, argv, regrid2x::exporter::parse_export_command,
                                 regrid2x::exporter::run_export, {.flush_to_zero = true});
}
