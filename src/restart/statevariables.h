// Layer restart: regrid2x-restart, the way back from a NetCDF file to the
// files of a state.
//
// Where a state's variables come from, as restart's rules ask for them: a
// NetCDF file (regrid2x-restart) or a Dataset's arrays (the Python
// package's regrid and to_state), the same rules over both.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "output/outcome.h"

namespace regrid2x::restart {

// What a variable's numbers are stored as: only double and float are a
// field's values; only signed integers are the states' digits.
enum class StoredAs { double_values, float_values, integers, other };

// A variable's dimensions (names and lengths, in the order of its values),
// what its numbers are stored as, and the packing attribute it carries
// (scale_factor or add_offset), if any: a packed variable's stored numbers
// are not its values.
struct VariableShape {
  std::vector<std::string> names;
  std::vector<std::size_t> lengths;
  StoredAs stored = StoredAs::double_values;
  std::optional<std::string> packed_by;
};

// The values a variable's points may not equal: its _FillValue and
// missing_value (a NaN among them marks nothing, NaN being a value of the
// state); and whether its type's default fill value marks one too, as it
// does where the variable has no _FillValue and its points are filled (a
// point never written holds it, and the field's readers mask it).
struct MissingMarks {
  std::vector<double> values;
  bool default_fill = false;
};

// The variables of one source, found by name.  Every failure of the source
// itself (a library's) is raised as a NotDone that names the source.
class StateVariables {
 public:
  virtual ~StateVariables() = default;

  // What is said of the source: a file's path, or "the Dataset".
  virtual const std::string& name() const = 0;

  virtual bool has(const std::string& variable) const = 0;
  // Only of a variable it has.
  virtual VariableShape shape(const std::string& variable) const = 0;
  virtual MissingMarks missing(const std::string& variable) const = 0;
  // Its count values, in the order of its dimensions, as doubles (a float
  // widened exactly); with state, those of the state at that index of the
  // variable's first dimension, count of them.
  virtual std::vector<double> values(const std::string& variable, std::optional<std::size_t> state,
                                     std::size_t count) const = 0;
  // Its count values as integers.
  virtual std::vector<int> integers(const std::string& variable, std::size_t count) const = 0;

  [[noreturn]] void refuse(const std::string& what) const { throw NotDone{name() + ": " + what}; }
};

}  // namespace regrid2x::restart
