// Synthetic states and runs of regrid2x-check, the way a user runs it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runner.h"

namespace check_support {

using testing_support::fs::path;
using Field = std::function<double(double x, double z)>;

constexpr int cx = 512, cz = 128;
constexpr double h = 1.0 / cz;

// A coarse state from functions of (x, z), each at its own points: cell
// centres for the F file, u-points and w-points for the others.
struct State {
  Field TEMP = [](double, double z) { return 1 - z; };
  Field ALPHA = [](double, double) { return 1.0; };
  Field PRESS = [](double, double) { return 0.0; };
  Field MU = [](double, double) { return 0.001; };
  Field U = [](double, double) { return 0.0; };
  Field W = [](double, double) { return 0.0; };
};

// ALPHA 1 but NaN at coarse cell (i, k) = (51, 26) alone, whose centre is
// at x = 49.5 h, z = 24.5 h; MU NaN everywhere.
State nan_state();

// The coarse files f123, u123 and w123 of the state in dir.
void write_state(const path& dir, const State& s);

// regrid2x with the digits 1 2 3 in dir; the test fails if it does.
void regrid(const path& dir);

// regrid2x-check run in dir with the arguments.
testing_support::Outcome check(const path& dir, std::vector<std::string> args, const testing_support::Launch& how = {});

// The same, started by sh after it ran `limits` (ulimit lines, or a
// redirection of the check's own streams: "exec >/dev/full").
testing_support::Outcome check_after(const path& dir, const std::string& limits, std::vector<std::string> args);

// The entries of a folder that are temporaries of an output
// (".NAME.XXXXXX").
std::vector<std::string> temporaries(const path& dir);

// The JSON objects validated against the schema docs/SCHEMA with a real
// validator (Debian's python3-jsonschema), each written to a file in dir;
// a failure says what the validator says.
testing::AssertionResult valid_json(const testing_support::Scratch& dir, const std::string& schema,
                                    const std::vector<std::string>& objects);

}  // namespace check_support
