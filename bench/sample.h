// A realistic sample state for the benchmarks, made once per process.
#pragma once

#include <filesystem>

#include "fields/fields.h"

namespace bench_support {

// A folder holding the coarse files f123, u123 and w123 of makestate.
const std::filesystem::path& sample_folder();

// The run's arrays after reading, grids, boundary layers and regridding of
// the sample state, computed in the run's floating-point mode.
regrid2x::Fields& regridded_sample();

}  // namespace bench_support
