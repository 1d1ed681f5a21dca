/*
 * Answers questions about a Dataset's variables from records made by the Python callable
 * describe_. The first question about a variable calls it and keeps the result in described_, and
 * later ones read that record. Shapes and missing marks are copied from the record, while values
 * and integers convert the stored array anew at each call. The callable and the arrays are Python
 * objects, so the calling thread must hold the GIL throughout.
 */
#include "python/datasetvariables.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace regrid2x::python {
namespace py = pybind11;

namespace {

restart::StoredAs stored_as(const std::string& name) {
  if (name == "double") return restart::StoredAs::double_values;
  if (name == "float") return restart::StoredAs::float_values;
  if (name == "integers") return restart::StoredAs::integers;
  return restart::StoredAs::other;
}

}  // namespace

DatasetVariables::DatasetVariables(py::object describe) : describe_(std::move(describe)) {}

// The reference returned points into described_ and stays good while other variables are added,
// since a std::map does not move its elements.
const std::optional<DatasetVariables::Described>& DatasetVariables::described(const std::string& variable) const {
  const auto known = described_.find(variable);
  if (known != described_.end()) return known->second;
  std::optional<Described>& d = described_[variable];
  const py::object got = describe_(py::str(variable));
  // The empty entry stays in the map, so an absent variable is not asked for again.
  if (got.is_none()) return d;
  const auto t = got.cast<py::tuple>();
  Described v;
  v.data = t[5];
  // The borrow neither checks nor converts, so the sixth item must already be a NumPy array.
  const auto array = py::reinterpret_borrow<py::array>(v.data);
  v.shape.names = t[0].cast<std::vector<std::string>>();
  for (py::ssize_t n = 0; n < array.ndim(); ++n) v.shape.lengths.push_back(static_cast<std::size_t>(array.shape(n)));
  v.shape.stored = stored_as(t[1].cast<std::string>());
  v.shape.packed_by = t[2].cast<std::optional<std::string>>();
  for (const double m : t[3].cast<std::vector<double>>()) {
    // NaN equals no number, not even itself, so as a mark it could never be matched by comparison.
    if (!std::isnan(m)) v.missing.values.push_back(m);
  }
  // A NetCDF file made of the Dataset fills the points of a variable
  // without a _FillValue with the type's default.
  v.missing.default_fill = !t[4].cast<bool>();
  d = std::move(v);
  return d;
}

const DatasetVariables::Described& DatasetVariables::of(const std::string& variable) const {
  const std::optional<Described>& d = described(variable);
  // The dereference below relies on refuse not returning.
  if (!d) refuse("the variable " + variable + " is missing");
  return *d;
}

bool DatasetVariables::has(const std::string& variable) const { return described(variable).has_value(); }

restart::VariableShape DatasetVariables::shape(const std::string& variable) const { return of(variable).shape; }

restart::MissingMarks DatasetVariables::missing(const std::string& variable) const { return of(variable).missing; }

// The array is taken as one row-major run, so states must be its slowest dimension. With state 2
// and a count of 6, first is 12 and elements 12 to 17 are returned, which needs at least 18 in the
// array. Without a state the run starts at 0.
std::vector<double> DatasetVariables::values(const std::string& variable, std::optional<std::size_t> state,
                                             std::size_t count) const {
  // A float is widened exactly.
  const auto all = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(of(variable).data);
  if (!all) throw py::error_already_set();
  const std::size_t first = state ? *state * count : 0;
  if (first + count > static_cast<std::size_t>(all.size())) refuse("the variable " + variable + " has too few values");
  return std::vector<double>(all.data() + first, all.data() + first + count);
}

std::vector<int> DatasetVariables::integers(const std::string& variable, std::size_t count) const {
  // Read as long long, so that a number too large for an int is still whole when its range is
  // checked below, and can be named in the refusal.
  const auto all = py::array_t<long long, py::array::c_style | py::array::forcecast>::ensure(of(variable).data);
  if (!all) throw py::error_already_set();
  if (count > static_cast<std::size_t>(all.size())) refuse("the variable " + variable + " has too few values");
  std::vector<int> v;
  for (std::size_t n = 0; n < count; ++n) {
    const long long x = all.data()[n];
    if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max()) {
      refuse("the variable " + variable + " holds " + std::to_string(x) + ", beyond the integers of a NetCDF int");
    }
    v.push_back(static_cast<int>(x));
  }
  return v;
}

}  // namespace regrid2x::python
