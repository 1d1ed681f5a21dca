// The NetCDF copy of a check (--netcdf): both states, on the coordinates of
// the points the files hold, the round trip of each field, and where they
// came from, in one self-describing file that the field's tools open
// (xarray, ncview, Panoply, ParaView, CDO).
#pragma once

#include <string>

#include "check/figures.h"
#include "check/finestate.h"
#include "check/report.h"
#include "fields/fields.h"

namespace regrid2x::check {

struct NetcdfInput {
  const Fields& coarse;    // the coarse fields as read, and the coordinates of both grids
  const FineState& fine;   // the fine fields as the fine files hold them
  const Figures& figures;  // the round-trip differences
  const Report& report;    // the names, the fingerprints and the verdict
  std::string history;     // the command that made it, names bare
};

// Writes the copy to path, netCDF-3 with 64-bit offsets (CF-1.10), made
// whole in memory first; the same input gives the same bytes.  Returns what
// went wrong, or an empty string.
std::string write_netcdf(const std::string& path, const NetcdfInput& in);

}  // namespace regrid2x::check
