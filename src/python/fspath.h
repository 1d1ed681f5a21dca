// Paths as Python's os module takes them: a str, whose surrogate escapes
// stand for the bytes of a name that are no UTF-8 (os.fsdecode), bytes, or
// an os.PathLike, all to the bytes the system takes; and text that may hold
// such bytes (a diagnostic naming a file, a file's name) back to a str the
// same way, so that a folder named b"caf\xe9" works as in the tools.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace regrid2x::python {

struct FsPath {
  std::string bytes;
  operator const std::string&() const { return bytes; }
};

// The bytes as a str, each that is no UTF-8 a surrogate escape.
inline pybind11::str fs_text(const std::string& bytes) {
  PyObject* text = PyUnicode_DecodeFSDefaultAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size()));
  if (text == nullptr) throw pybind11::error_already_set();
  return pybind11::reinterpret_steal<pybind11::str>(text);
}

}  // namespace regrid2x::python

namespace pybind11::detail {

template <>
struct type_caster<regrid2x::python::FsPath> {
  PYBIND11_TYPE_CASTER(regrid2x::python::FsPath, const_name("os.PathLike"));

  bool load(handle source, bool) {
    PyObject* path = PyOS_FSPath(source.ptr());  // str or bytes, from any os.PathLike
    if (path == nullptr) {
      PyErr_Clear();
      return false;
    }
    PyObject* bytes = nullptr;
    if (PyBytes_Check(path)) {
      bytes = path;
    } else {
      bytes = PyUnicode_EncodeFSDefault(path);
      Py_DECREF(path);
      if (bytes == nullptr) {
        PyErr_Clear();
        return false;
      }
    }
    value.bytes.assign(PyBytes_AS_STRING(bytes), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes)));
    Py_DECREF(bytes);
    return true;
  }

  static handle cast(const regrid2x::python::FsPath& path, return_value_policy, handle) {
    return regrid2x::python::fs_text(path.bytes).release();
  }
};

}  // namespace pybind11::detail
