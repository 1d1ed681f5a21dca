/*
 * Builds the benchmarks' input at its first use and keeps it in function-local statics: a
 * temporary folder filled by running makestate, then the arrays read from it and regridded. Asking
 * for the arrays makes the folder first, and a failed step there throws.
 */
#include "sample.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "base/fpmode.h"
#include "driver/steps.h"

namespace bench_support {

namespace fs = std::filesystem;

const fs::path& sample_folder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "regrid2x-bench-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in pattern, which the command and the result
    // then use.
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
    read_coarse_state(name_state(1, 2, 3, ""), f);
    regrid_state(f);
    restore_fp_mode(mode);
    fs::current_path(here);
    return f;
  }();
  return a;
}

}  // namespace bench_support
