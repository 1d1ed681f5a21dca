#include "output/outputoptions.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "base/posix.h"
#include "io/files/nameguard.h"
#include "report/failure.h"

namespace regrid2x {
namespace {

// Whether two outputs would take one file: a link between them, a link
// that leads to where the other is to be created, or two names of one FIFO
// or device, which takes only one of them (only the null device takes
// both).
bool one_file_for_two_outputs(const std::string& a, const std::string& b) {
  if (writes_one_file(a, b)) return true;
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0 || !same_file(sa, sb)) return false;
  return !(S_ISCHR(sa.st_mode) && sa.st_rdev == makedev(1, 3));
}

}  // namespace

std::string take_netcdf_format(const char* text, NetcdfFormat& format) {
  const std::string value = text;
  if (value == "3" || value == "4") {
    format = value == "3" ? NetcdfFormat::Classic : NetcdfFormat::Netcdf4;
    return {};
  }
  return "invalid format '" + value + "' for '--netcdf-format': 3 (netCDF-3, the default) or 4 (netCDF-4)";
}

std::vector<OptionRule> OutputOptions::option_rules() {
  return {switch_option("json", json),
          file_option("png", png),
          file_option("netcdf", netcdf),
          {"netcdf-format", true, [this](const char* v) {
             format_given = true;
             return take_netcdf_format(v, format);
           }}};
}

void OutputOptions::refuse_wrongly_asked() const {
  const auto refuse = [this](const std::string& what) {
    Failure failed = usage_failure(what);
    failed.json_asked = json;  // a script that asked for JSON gets the failure object
    throw failed;
  };
  if (format_given && netcdf.empty()) {
    refuse("--netcdf-format is the format of the NetCDF file: give --netcdf FILE with it");
  }
  if (!png.empty() && !netcdf.empty() && one_file_for_two_outputs(png, netcdf)) {
    refuse("the picture and the NetCDF file would be one file, '" + netcdf + "'");
  }
}

}  // namespace regrid2x
