// The extension module regrid2x._core: the project's own readers, regrid,
// writers, check and diff, called from the package's Python layer.  The
// reading and the computing run without the interpreter lock.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/interrupt.h"
#include "base/stateid.h"
#include "fields/statefiles.h"
#include "netcdf/schema.h"
#include "output/endingsignals.h"
#include "output/outcome.h"
#include "python/datasetvariables.h"
#include "python/fspath.h"
#include "python/layout.h"
#include "python/restore.h"
#include "python/statefile.h"
#include "python/tools.h"
#include "report/failure.h"
#include "report/readerfault.h"
#include "rung/readstate.h"

namespace py = pybind11;
using namespace regrid2x;
using namespace regrid2x::python;

namespace {

// A diagnostic without its last line feeds.
std::string message_of(const std::string& diagnostic) {
  std::string message = diagnostic;
  while (!message.empty() && message.back() == '\n') message.pop_back();
  return message;
}

// A message of regrid2x-restart's rules in the words of Python's keywords:
// "give force=True", "give w_extra=VALUE", ".sel(state=2)", where the tool
// names its options.
std::string in_pythons_words(std::string message) {
  const auto replace = [&](std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = message.find(from, at)) != std::string::npos; at += to.size()) {
      message.replace(at, from.size(), to);
    }
  };
  replace("give --force to replace it", "give force=True to replace it");
  replace("give --w-extra VALUE", "give w_extra=VALUE");
  replace("--w-extra is for", "w_extra= is for");
  replace("(given with --grid)", "(given with grid=)");
  replace("give --grid NXxNZ with the grid", "give grid='NXxNZ' with the grid");
  replace("give --state with one of", "select one with .sel(state=N), N one of");
  // "give --state 2 ('  2')": the state's number, then what follows.
  for (std::size_t at; (at = message.find("give --state ")) != std::string::npos;) {
    std::size_t end = at + 13;
    while (end < message.size() && message[end] >= '0' && message[end] <= '9') ++end;
    message.replace(at, end - at, "select it with .sel(state=" + message.substr(at + 13, end - at - 13) + ")");
  }
  return message;
}

// regrid2x.StateError(message, status), raised with the diagnostic, its
// lines as regrid2x writes them, the last line feed dropped.
[[noreturn]] void raise_state_error(const std::string& diagnostic, int status) {
  const py::object error = py::module_::import("regrid2x._errors")
                               .attr("StateError")(fs_text(in_pythons_words(message_of(diagnostic))), status);
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
  throw py::error_already_set();
}

// The interpreter's main thread, where Python raises KeyboardInterrupt.
unsigned long main_thread = 0;

// Whether a wait or a read of the package's is to be broken off: a signal
// whose Python handler raised (Ctrl-C's KeyboardInterrupt), which is then
// set for the call to raise.  Asked in the main thread alone, where Python
// runs its handlers.
bool interrupt_asked() {
  if (PyThread_get_thread_ident() != main_thread) return false;
  const py::gil_scoped_acquire held;
  return PyErr_CheckSignals() != 0;
}

void translate(std::exception_ptr thrown) {
  try {
    std::rethrow_exception(std::move(thrown));
  } catch (const Interrupted&) {
    if (PyErr_Occurred() == nullptr) PyErr_SetNone(PyExc_KeyboardInterrupt);
  } catch (const Failure& failed) {
    if (failed.os_error != 0) {
      // OSError makes the subclass of the error: FileNotFoundError,
      // NotADirectoryError, PermissionError.
      const py::object error =
          py::module_::import("builtins")
              .attr("OSError")(failed.os_error, std::strerror(failed.os_error), fs_text(failed.os_error_path));
      PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
      return;
    }
    if (failed.status == usage_status) {
      // What the tool takes for a command line that does not fit: arguments
      // that do not.
      PyErr_SetObject(PyExc_ValueError, fs_text(in_pythons_words(message_of(failed.diagnostic))).ptr());
      return;
    }
    try {
      raise_state_error(failed.diagnostic, failed.status);
    } catch (py::error_already_set& raised) {
      raised.restore();
    }
  } catch (const std::bad_alloc&) {
    try {
      raise_state_error(regrid2x_failure(Error::NoMemory).diagnostic, resources_status);
    } catch (py::error_already_set& raised) {
      raised.restore();
    }
  } catch (const std::system_error& refused) {
    // A thread that cannot start (its stack cannot be had under a memory
    // limit) is memory, as regrid2x ends for it.
    if (refused.code() != std::errc::resource_unavailable_try_again && refused.code() != std::errc::not_enough_memory) {
      throw;
    }
    try {
      raise_state_error(regrid2x_failure(Error::NoMemory).diagnostic, resources_status);
    } catch (py::error_already_set& raised) {
      raised.restore();
    }
  }
}

// A vector of doubles handed to NumPy without a copy: the array owns it.
py::array_t<double> as_array(VariableValues&& v) {
  auto* owned = new std::vector<double>(std::move(v.values));
  const py::capsule free_it(owned, [](void* p) { delete static_cast<std::vector<double>*>(p); });
  return py::array_t<double>({v.levels, v.columns}, owned->data(), free_it);
}

py::dict variables_dict(std::vector<VariableValues>& variables) {
  py::dict arrays;
  for (VariableValues& v : variables) {
    const std::string name = v.name;
    arrays[py::str(name)] = as_array(std::move(v));
  }
  return arrays;
}

// The grid a text names, "NXxNZ" as --grid takes it; none (empty) is
// regrid2x's own grid of the names.
GridCells grid_named(const std::string& text, bool fine) {
  if (text.empty()) return GridCells::regrid2x_of(fine);
  const std::optional<GridCells> grid = read_grid_text(text);
  if (!grid) {
    throw py::value_error("grid='" + text +
                          "' is no grid of the family: 'NXxNZ' with NX = 4 NZ and NZ a power of two from 4 to 2048 "
                          "('512x128')");
  }
  return *grid;
}

py::tuple read_file(const FsPath& path, std::size_t n, bool fine, bool fingerprint, const std::string& grid) {
  if (n >= state_files.size()) throw py::value_error("a state has the files 0 (F), 1 (U) and 2 (W)");
  const GridCells cells = grid_named(grid, fine);
  FileValues got;
  {
    const py::gil_scoped_release unlocked;
    got = read_state_file_values(path, n, fine, fingerprint, cells);
  }
  py::dict arrays = variables_dict(got.variables);
  return py::make_tuple(arrays, fingerprint ? py::object(py::str(got.sha256)) : py::none());
}

py::list prints_result(PrintsUnderWay& under_way) {
  FilePrints prints;
  {
    const py::gil_scoped_release unlocked;
    prints = under_way.result();
  }
  py::list sha256;
  for (const std::string& s : prints) sha256.append(py::str(s));
  return sha256;
}

py::object state_of_name(const FsPath& name) {
  const std::optional<NamedBy> named = state_of_f_name(name);
  if (!named) return py::none();
  return py::make_tuple(py::make_tuple(named->digits[0], named->digits[1], named->digits[2]), named->fine);
}

py::bytes image_of(const Digits& digits, bool fine, const std::array<std::string, 3>& sha256,
                   const std::string& command, const FsPath& f_path, const std::string& grid) {
  const GridCells cells = grid_named(grid, fine);
  std::string image;
  {
    const py::gil_scoped_release unlocked;
    image = export_image(digits, fine, sha256, command, f_path, cells);
  }
  return py::bytes(image);
}

// The state of a Dataset's variables, each described by describe(name) as
// xarray would store it; read with the GIL held, as describe is Python's.
std::unique_ptr<DatasetState> read_dataset(const py::object& describe, bool fine, const std::optional<double>& w_extra,
                                           bool any_grid) {
  const DatasetVariables variables(describe);
  return read_dataset_state(variables, fine, w_extra, any_grid);
}

// The fine state of a coarse Dataset's state: for each fine file, its
// variables and the SHA-256 of its text.
py::list regrid_dataset(DatasetState& state) {
  if (state.fine) throw py::value_error("a fine state is regridded no further");
  std::array<FileValues, 3> fine;
  {
    const py::gil_scoped_release unlocked;
    fine = regrid_state_read(state);
  }
  py::list files;
  for (FileValues& f : fine) files.append(py::make_tuple(variables_dict(f.variables), f.sha256));
  return files;
}

py::tuple coarsen_dataset(const DatasetState& state, double w_extra) {
  CoarsenedState coarse;
  {
    const py::gil_scoped_release unlocked;
    coarse = coarsen_state_read(state, w_extra);
  }
  py::list files;
  for (FileValues& f : coarse.files) files.append(py::make_tuple(variables_dict(f.variables), f.sha256));
  return py::make_tuple(files, coarse.grid.text());
}

void refuse_paths(const std::array<FsPath, 3>& paths, bool force) {
  const py::gil_scoped_release unlocked;
  refuse_state_paths({paths[0], paths[1], paths[2]}, force);
}

void write_dataset(const DatasetState& state, const std::array<FsPath, 3>& paths, bool force) {
  const py::gil_scoped_release unlocked;
  // A termination while the files are written leaves none of their
  // temporaries, as regrid2x-restart leaves none.
  const HostDefaultsWatched watched;
  write_state_read(state, {paths[0], paths[1], paths[2]}, force);
}

// Text attributes as Python takes them: their texts (a file's name among
// them) with the bytes that are no UTF-8 as surrogate escapes.
py::list attributes_list(const TextAttributes& attributes) {
  py::list of;
  for (const auto& [name, texts] : attributes) {
    py::list pairs;
    for (const auto& [key, text] : texts) pairs.append(py::make_tuple(key, fs_text(text)));
    of.append(py::make_tuple(name, pairs));
  }
  return of;
}

py::list attributes_of(const Digits& digits, bool fine, const std::array<std::string, 3>& sha256,
                       const std::string& command, const FsPath& f_path, const std::string& grid) {
  const GridCells cells = grid_named(grid, fine);
  TextAttributes attributes;
  {
    const py::gil_scoped_release unlocked;
    attributes = export_attributes(digits, fine, sha256, command, f_path, cells);
  }
  return attributes_list(attributes);
}

// A JSON object as Python's json.loads gives it of the text the tools
// print: dicts in the object's order, ints, floats (NaN and the infinities
// as None, as the text holds them), text whose bytes that are no UTF-8 are
// U+FFFD, as the text replaces them.
py::object as_python(const json& j) {
  switch (j.type()) {
    case json::value_t::object: {
      py::dict d;
      for (const auto& [key, value] : j.items()) d[as_python(json(key))] = as_python(value);
      return d;
    }
    case json::value_t::array: {
      py::list l;
      for (const json& value : j) l.append(as_python(value));
      return l;
    }
    case json::value_t::string: {
      const std::string& text = j.get_ref<const std::string&>();
      PyObject* s = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
      if (s == nullptr) throw py::error_already_set();
      return py::reinterpret_steal<py::object>(s);
    }
    case json::value_t::boolean:
      return py::bool_(j.get<bool>());
    case json::value_t::number_integer:
      return py::int_(j.get<std::int64_t>());
    case json::value_t::number_unsigned:
      return py::int_(j.get<std::uint64_t>());
    case json::value_t::number_float: {
      const double v = j.get<double>();
      return std::isfinite(v) ? py::object(py::float_(v)) : py::none();
    }
    default:
      return py::none();
  }
}

py::object check_of(const FsPath& folder, const Digits& digits) {
  json object;
  {
    const py::gil_scoped_release unlocked;
    object = check_object(folder, digits);
  }
  return as_python(object);
}

py::object diff_of(const FsPath& a, const FsPath& b, double abs, double rel) {
  json object;
  {
    const py::gil_scoped_release unlocked;
    object = diff_object(a, b, abs, rel);
  }
  return as_python(object);
}

py::list series_attributes_of(const std::vector<Digits>& states, bool fine, const std::string& command,
                              const FsPath& path, const std::string& grid) {
  if (states.empty()) throw py::value_error("a series holds one state or more");
  TextAttributes attributes = series_attributes(states, fine, command, path, grid_named(grid, fine));
  return attributes_list(attributes);
}

// The names the package takes from the project's one vocabulary.
py::dict vocabulary() {
  py::dict v;
  py::list files;
  for (std::size_t n = 0; n < state_files.size(); ++n) {
    files.append(py::make_tuple(variables_of_file(n, false), variables_of_file(n, true)));
  }
  v["file_variables"] = files;
  v["states_dimension"] = states_dimension;
  v["state_names_variable"] = state_names_variable;
  v["state_long_name"] = state_long_name;
  v["state_name_long_name"] = state_name_long_name;
  v["folders_variable"] = folders_variable;
  v["folder_long_name"] = folder_long_name;
  v["source_file_attribute"] = source_file_attribute;
  v["w_extra_variable"] = w_extra_variable;
  // regrid2x's own grid of the coarse names and of the fine ones, "NXxNZ".
  v["own_grids"] = py::make_tuple(GridCells::regrid2x_of(false).text(), GridCells::regrid2x_of(true).text());
  py::list roles;
  for (const bool fine : {false, true}) {
    for (const StateFile& f : state_files) {
      const std::string role = file_role(fine, f.letter);
      roles.append(py::make_tuple(role_file(role), role_sha256(role)));
    }
  }
  v["file_attributes"] = roles;
  return v;
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "regrid2x's own readers, regrid, writers, check and diff, for the regrid2x package";
  // A reader's failure is thrown, never the end of the process, for the
  // life of the interpreter: a scope that put the hook back would take it
  // from another thread still reading.
  static const ReaderFaultsThrown* const faults_thrown = new ReaderFaultsThrown;
  (void)faults_thrown;
  // The interpreter handles its signals: a temporary of a state being
  // written is removed by the writer, or at the exit.
  leave_the_ending_signals_to_the_host();
  // Ctrl-C breaks off a wait for a FIFO or a long read, as KeyboardInterrupt.
  main_thread = py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();
  set_interrupt_check(interrupt_asked);
  py::register_exception_translator(translate);

  m.def(
      "grid_of_state",
      [](const FsPath& f_path, bool fine, const std::string& asked) {
        std::optional<GridCells> grid;
        if (!asked.empty()) grid = grid_named(asked, fine);
        GridTaken taken;
        {
          const py::gil_scoped_release unlocked;
          taken = grid_of_state(f_path, fine, grid, true);
        }
        return taken.grid.text();
      },
      py::arg("f_path"), py::arg("fine"), py::arg("asked") = "",
      "The grid of the state whose F file is f_path, 'NXxNZ', by the grid rule from its first record (asked: grid=, "
      "held to that record).");
  m.def("read_file", &read_file, py::arg("path"), py::arg("n"), py::arg("fine"), py::arg("fingerprint") = false,
        py::arg("grid") = "",
        "The variables of the state file n (0 F, 1 U, 2 W) at path, as a dict of arrays (z, x), and, with "
        "fingerprint, the SHA-256 of the bytes they were read from (else None).");
  py::class_<PrintsUnderWay>(m, "PrintsUnderWay",
                             "The SHA-256 of each of a state's three files, read side by side "
                             "from when it is made.")
      .def(py::init([](const std::array<FsPath, 3>& paths, bool fine) {
             const py::gil_scoped_release unlocked;
             return std::make_unique<PrintsUnderWay>(std::array<std::string, 3>{paths[0], paths[1], paths[2]}, fine);
           }),
           py::arg("paths"), py::arg("fine"))
      .def("result", &prints_result, "Waits for the three SHA-256, or raises the first failure.");
  m.def("state_of_name", &state_of_name, py::arg("name"),
        "The digits and grid ((N1, N2, N3), fine) of the state whose F file has this name, or None.");
  m.def("file_names", &file_names, py::arg("digits"), py::arg("fine"), "The names of a state's F, U and W files.");
  m.def(
      "state_number",
      [](const Digits& digits) {
        const StateId state{digits};
        if (!state.valid()) {
          throw py::value_error("a state's digits are 0 to 9, not (" + std::to_string(digits[0]) + ", " +
                                std::to_string(digits[1]) + ", " + std::to_string(digits[2]) + ")");
        }
        return state.number();
      },
      py::arg("digits"), "N1 N2 N3 as one number: 103 for (1, 0, 3); ValueError for a digit that is not 0 to 9.");
  m.def(
      "state_of_number", [](int number) { return StateId::of_number(number).digits; }, py::arg("number"),
      "The digits (N1, N2, N3) of a state's number 0..999.");
  m.def(
      "state_characters", [](const Digits& digits) { return StateId{digits}.characters(); }, py::arg("digits"),
      "The three characters the digits give the names, trailing blanks dropped ('1 3' for (1, 0, 3)).");
  m.def("export_attributes", &attributes_of, py::arg("digits"), py::arg("fine"), py::arg("sha256"), py::arg("command"),
        py::arg("f_path"), py::arg("grid") = "",
        "The text attributes of the export's file of the state: [(variable or '', [(name, text), ...]), ...].");
  m.def("series_attributes", &series_attributes_of, py::arg("states"), py::arg("fine"), py::arg("command"),
        py::arg("path"), py::arg("grid") = "",
        "The text attributes of the export's file of the states: as export_attributes gives them.");
  m.def("export_image", &image_of, py::arg("digits"), py::arg("fine"), py::arg("sha256"), py::arg("command"),
        py::arg("f_path"), py::arg("grid") = "",
        "The export's netCDF-3 file of the state in memory, its field values zero.");
  const py::class_<DatasetState> dataset_state(m, "DatasetState", "A Dataset's state as regrid2x-restart reads it.");
  m.def("read_dataset", &read_dataset, py::arg("describe"), py::arg("fine"), py::arg("w_extra") = py::none(),
        py::arg("any_grid") = false,
        "The state of a Dataset's variables, each as describe(name) gives it stored, held to regrid2x-restart's "
        "rules: on regrid2x's own grid of its names, or with any_grid on the grid its dimensions give.");
  m.def("regrid_dataset", &regrid_dataset, py::arg("state"),
        "The fine state of a coarse DatasetState: for each fine file, a dict of its variables and the SHA-256 of "
        "the text regrid2x writes.");
  m.def("coarsen_dataset", &coarsen_dataset, py::arg("state"), py::arg("w_extra"),
        "The DatasetState on the grid of half its resolution, as regrid2x-coarsen writes it: for each coarse file, a "
        "dict of its variables and the SHA-256 of the text; and that grid, 'NXxNZ'.");
  m.def("refuse_paths", &refuse_paths, py::arg("paths"), py::arg("force"),
        "Refuses, as regrid2x-restart does, names of one file and (without force) files that exist.");
  m.def("write_dataset", &write_dataset, py::arg("state"), py::arg("paths"), py::arg("force"),
        "The DatasetState's files written as regrid2x-restart writes them.");
  m.def("check", &check_of, py::arg("folder"), py::arg("digits"),
        "The object that regrid2x-check --json prints for the state in folder, as a dict.");
  m.def("diff", &diff_of, py::arg("a"), py::arg("b"), py::arg("abs"), py::arg("rel"),
        "The object that regrid2x-diff --json prints for the states of the F files a and b, as a dict.");
  m.attr("vocabulary") = vocabulary();
  m.attr("version") = REGRID2X_VERSION;
}
