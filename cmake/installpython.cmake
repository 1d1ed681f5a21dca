# Installs the Python package into the folder under the prefix that the
# build's Python searches: lib/pythonX.Y/site-packages for the user base
# ~/.local, lib/pythonX.Y/dist-packages for /usr/local (Debian's own
# scheme), and lib/pythonX.Y/site-packages for any other prefix, with the
# PYTHONPATH line that makes it found.  (sysconfig's default scheme gives
# PREFIX/local/... on Debian.)  Run by cmake --install with
# REGRID2X_PYTHON_VERSION, REGRID2X_PACKAGE and REGRID2X_DIST_INFO set.

get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
get_filename_component(user_base "$ENV{HOME}/.local" ABSOLUTE)
set(python_lib "lib/python${REGRID2X_PYTHON_VERSION}")
if(prefix STREQUAL "/usr/local")
  set(folder "${prefix}/${python_lib}/dist-packages")
else()
  set(folder "${prefix}/${python_lib}/site-packages")
endif()
file(INSTALL "${REGRID2X_PACKAGE}" DESTINATION "${folder}" PATTERN "__pycache__" EXCLUDE)
file(INSTALL "${REGRID2X_DIST_INFO}" DESTINATION "${folder}")
if(NOT prefix STREQUAL "/usr/local" AND NOT prefix STREQUAL user_base)
  message(STATUS "The Python package is in ${folder}; to import it:\n"
                 "  export PYTHONPATH=\"${folder}\${PYTHONPATH:+:\$PYTHONPATH}\"")
endif()
