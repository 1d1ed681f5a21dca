#include "sample.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "driver/fpmode.h"
#include "driver/makename.h"
#include "grid/fillbounds.h"
#include "grid/makegrids.h"
#include "io/readcoarse.h"
#include "regrid/interpfields.h"

namespace bench_support {

namespace fs = std::filesystem;

const fs::path& sample_folder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "regrid2x-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    const std::string command = "cd '" + pattern + "' && '" MAKESTATE_EXE "' 1 2 3";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("makestate failed");
    std::atexit([] { fs::remove_all(sample_folder()); });
    return fs::path(pattern);
  }();
  return folder;
}

regrid2x::Fields& regridded_sample() {
  using namespace regrid2x;
  static Fields a = [] {
    Fields f;
    allocfields(f);
    const fs::path here = fs::current_path();
    fs::current_path(sample_folder());
    const unsigned mode = set_flush_to_zero();
    readcoarse(makename('f', 1, 2, 3, ""), makename('u', 1, 2, 3, ""), makename('w', 1, 2, 3, ""),
               f.TEMP, f.ALPHA, f.PRESS, f.MU, f.U, f.W);
    makegrids(f.X, f.Z, f.X_U, f.Z_W, f.X2, f.Z2, f.X_U2, f.Z_W2);
    fillbounds(f.TEMP, f.U, f.W, f.ALPHA, f.PRESS, f.MU);
    interpfields(f);
    restore_fp_mode(mode);
    fs::current_path(here);
    return f;
  }();
  return a;
}

}  // namespace bench_support
