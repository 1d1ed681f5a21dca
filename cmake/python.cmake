# The Python package regrid2x: the extension module regrid2x._core (room
# python, over position-independent copies of the layers it runs) and the
# package's Python layer, built into build/python/ and installed with the
# tools.  Built for one Python: Debian's /usr/bin/python3 unless
# -DREGRID2X_PYTHON= names another (the first python3 on the PATH may be one
# without xarray).  Where its Debian packages (deps/debian-packages-python)
# cannot be had, the package is left out with one line and the tools still
# build.

option(REGRID2X_PYTHON_PACKAGE "Build the Python package regrid2x" ON)
find_program(REGRID2X_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)

# Whether the Python given can build and run the package: its headers,
# NumPy, xarray with netCDF4, Dask, and pybind11's CMake files.
function(regrid2x_python_ready result)
  set(${result} FALSE PARENT_SCOPE)
  if(NOT REGRID2X_PYTHON)
    return()
  endif()
  execute_process(
    COMMAND "${REGRID2X_PYTHON}" -c
            "import os, sysconfig, numpy, xarray, netCDF4, dask; assert os.path.exists(os.path.join(sysconfig.get_paths()['include'], 'Python.h'))"
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  find_file(REGRID2X_PYBIND11_CONFIG pybind11Config.cmake PATHS /usr/lib/cmake/pybind11 /usr/share/cmake/pybind11)
  if(rc EQUAL 0 AND REGRID2X_PYBIND11_CONFIG)
    set(${result} TRUE PARENT_SCOPE)
  endif()
endfunction()

if(REGRID2X_PYTHON_PACKAGE)
  regrid2x_python_ready(python_ready)
  if(NOT python_ready)
    regrid2x_install_debian_packages("the Python package" "${PROJECT_SOURCE_DIR}/deps/debian-packages-python"
                                     OPTIONAL installed)
    unset(REGRID2X_PYBIND11_CONFIG CACHE)
    regrid2x_python_ready(python_ready)
  endif()
  if(NOT python_ready)
    file(STRINGS "${PROJECT_SOURCE_DIR}/deps/debian-packages-python" packages REGEX "^[^#]")
    list(JOIN packages " " package_list)
    message(WARNING "The Python package regrid2x is left out: ${REGRID2X_PYTHON} lacks what it needs; "
                    "run: sudo apt-get install -y ${package_list}")
    set(REGRID2X_PYTHON_PACKAGE OFF)
  endif()
endif()

if(REGRID2X_PYTHON_PACKAGE)
  # pybind11 builds for the Python it is handed, not the PATH's.
  set(PYBIND11_FINDPYTHON ON)
  set(Python_EXECUTABLE "${REGRID2X_PYTHON}")
  find_package(pybind11 CONFIG REQUIRED)
  execute_process(COMMAND "${REGRID2X_PYTHON}" -c "import sys; print(f'{sys.version_info[0]}.{sys.version_info[1]}')"
                  OUTPUT_VARIABLE REGRID2X_PYTHON_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE)

  # Every layer below the room, each compiled as position-independent code.
  set(python_layers ${REGRID2X_LAYERS} ${REGRID2X_COMPANION_LAYERS})
  list(REMOVE_ITEM python_layers job)
  foreach(layer ${python_layers})
    regrid2x_add_layer(${layer} _pic)
    set_target_properties(regrid2x_${layer}_pic PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endforeach()
  regrid2x_link_companion_libraries(_pic)

  set(package "${PROJECT_BINARY_DIR}/python/regrid2x")
  list(TRANSFORM REGRID2X_LAYER_SOURCES_python PREPEND "${PROJECT_SOURCE_DIR}/src/python/" OUTPUT_VARIABLE sources)
  pybind11_add_module(regrid2x_python MODULE NO_EXTRAS ${sources})
  target_include_directories(regrid2x_python PRIVATE "${PROJECT_BINARY_DIR}/layers/python")
  target_compile_definitions(regrid2x_python PRIVATE REGRID2X_VERSION="${PROJECT_VERSION}")
  list(TRANSFORM REGRID2X_LAYER_USES_python APPEND _pic OUTPUT_VARIABLE uses)
  list(TRANSFORM uses PREPEND regrid2x_)
  target_link_libraries(regrid2x_python PRIVATE regrid2x_flags ${uses})
  # No link-time optimisation (pybind11's extra): every value is the
  # layers' own, compiled as the tools compile them.
  set_target_properties(regrid2x_python PROPERTIES OUTPUT_NAME _core LIBRARY_OUTPUT_DIRECTORY "${package}"
                                                   CXX_VISIBILITY_PRESET hidden)

  # The Python layer beside the module (each file copied anew when it
  # changes), and the distribution's metadata: its version, and the backend
  # that xarray finds by its entry point.
  file(GLOB package_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/python/regrid2x/*.py")
  foreach(source ${package_sources})
    get_filename_component(name "${source}" NAME)
    configure_file("${source}" "${package}/${name}" COPYONLY)
  endforeach()
  set(REGRID2X_DIST_INFO "${PROJECT_BINARY_DIR}/python/regrid2x-${PROJECT_VERSION}.dist-info")
  configure_file(src/python/METADATA.in "${REGRID2X_DIST_INFO}/METADATA" @ONLY)
  configure_file(src/python/entry_points.txt "${REGRID2X_DIST_INFO}/entry_points.txt" COPYONLY)

  # Installed into the folder under the prefix that the build's Python
  # searches, chosen when it is installed (cmake/installpython.cmake).
  install(CODE "set(REGRID2X_PYTHON_VERSION \"${REGRID2X_PYTHON_VERSION}\")
                set(REGRID2X_PACKAGE \"${package}\")
                set(REGRID2X_DIST_INFO \"${REGRID2X_DIST_INFO}\")")
  install(SCRIPT cmake/installpython.cmake)
endif()
