// A Dataset's variables as restart's rules ask for them, each as xarray
// would store it in a NetCDF file (its encoding applied: fill values put in
// for NaN, packing, a dtype asked for), with no file made: the arrays
// handed from Python.
#pragma once

#include <pybind11/pybind11.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "restart/statevariables.h"

namespace regrid2x::python {

// Each variable described once, when first asked for, by describe(name):
// None for a variable the Dataset does not have, or (dims, stored, packed_by,
// missing, has_fill, data): its dimensions' names; "double", "float",
// "integers" or "other"; the packing attribute it carries or None; its
// _FillValue and missing_value numbers; whether it has a _FillValue; its
// stored array.  Only asked with the GIL held.
class DatasetVariables final : public restart::StateVariables {
 public:
  explicit DatasetVariables(pybind11::object describe);

  const std::string& name() const override { return name_; }
  bool has(const std::string& variable) const override;
  restart::VariableShape shape(const std::string& variable) const override;
  restart::MissingMarks missing(const std::string& variable) const override;
  std::vector<double> values(const std::string& variable, std::optional<std::size_t> state,
                             std::size_t count) const override;
  std::vector<int> integers(const std::string& variable, std::size_t count) const override;

 private:
  struct Described {
    restart::VariableShape shape;
    restart::MissingMarks missing;
    pybind11::object data;
  };
  const std::optional<Described>& described(const std::string& variable) const;
  const Described& of(const std::string& variable) const;

  std::string name_ = "the Dataset";
  pybind11::object describe_;
  mutable std::map<std::string, std::optional<Described>> described_;
};

}  // namespace regrid2x::python
