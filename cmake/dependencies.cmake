# The libraries of regrid2x-check, from Debian's packages (deps/debian-packages).
# When one is missing, a configure run as root installs the list with apt-get;
# any other user is told the one line to run.

function(regrid2x_find_companion_libraries)
  find_package(nlohmann_json 3 QUIET)
  find_path(CAIRO_INCLUDE_DIR cairo.h PATH_SUFFIXES cairo)
  find_library(CAIRO_LIBRARY cairo)
  find_package(PNG QUIET)
  find_package(Freetype QUIET)
  # The picture's fonts, from fonts-dejavu-core, loaded by their paths.
  find_file(REGRID2X_FONT_REGULAR DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
  find_file(REGRID2X_FONT_BOLD DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
  # The NetCDF copy (--netcdf), from libnetcdf-dev: the C library and its
  # in-memory files.
  find_path(NETCDF_INCLUDE_DIR netcdf_mem.h)
  find_library(NETCDF_LIBRARY netcdf)
  # The files' fingerprints, from libssl-dev: libcrypto's SHA-256.
  find_package(OpenSSL QUIET COMPONENTS Crypto)
  # ncdump, from netcdf-bin: the tests read the NetCDF copy with it.
  find_program(NCDUMP ncdump)
  if(nlohmann_json_FOUND AND CAIRO_INCLUDE_DIR AND CAIRO_LIBRARY AND PNG_FOUND AND FREETYPE_FOUND
     AND REGRID2X_FONT_REGULAR AND REGRID2X_FONT_BOLD AND NETCDF_INCLUDE_DIR AND NETCDF_LIBRARY
     AND OpenSSL_FOUND AND NCDUMP)
    set(REGRID2X_COMPANION_LIBRARIES_FOUND TRUE PARENT_SCOPE)
  else()
    set(REGRID2X_COMPANION_LIBRARIES_FOUND FALSE PARENT_SCOPE)
  endif()
endfunction()

# Installs the Debian packages that list_file names, as root with apt-get;
# anyone else is told the one line to run, and the configuration stops.
# With OPTIONAL <variable>, nothing stops it: the variable says whether the
# packages were installed, and the line to run is printed where they were
# not.
function(regrid2x_install_debian_packages what list_file)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "OPTIONAL" "")
  file(STRINGS "${list_file}" packages REGEX "^[^#]")
  list(JOIN packages " " package_list)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  find_program(APT_GET apt-get)
  set(rc 1)
  if(uid STREQUAL "0" AND APT_GET)
    message(STATUS "Installing ${package_list} with apt-get")
    set(apt_env env DEBIAN_FRONTEND=noninteractive)
    execute_process(COMMAND ${apt_env} ${APT_GET} install -y --no-install-recommends ${packages}
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      # A fresh machine may hold no package lists yet.
      execute_process(COMMAND ${apt_env} ${APT_GET} update RESULT_VARIABLE rc)
      execute_process(COMMAND ${apt_env} ${APT_GET} install -y --no-install-recommends ${packages}
                      RESULT_VARIABLE rc)
    endif()
  endif()
  if(arg_OPTIONAL)
    if(rc EQUAL 0)
      set(${arg_OPTIONAL} TRUE PARENT_SCOPE)
    else()
      set(${arg_OPTIONAL} FALSE PARENT_SCOPE)
    endif()
    return()
  endif()
  if(NOT uid STREQUAL "0" OR NOT APT_GET)
    message(FATAL_ERROR "${what} needs Debian packages that are missing; run:\n"
                        "  sudo apt-get install -y ${package_list}\n")
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "apt-get could not install ${package_list}")
  endif()
endfunction()

regrid2x_find_companion_libraries()
if(NOT REGRID2X_COMPANION_LIBRARIES_FOUND)
  regrid2x_install_debian_packages(regrid2x-check "${PROJECT_SOURCE_DIR}/deps/debian-packages")
  unset(CAIRO_INCLUDE_DIR CACHE)
  unset(CAIRO_LIBRARY CACHE)
  unset(REGRID2X_FONT_REGULAR CACHE)
  unset(REGRID2X_FONT_BOLD CACHE)
  unset(NETCDF_INCLUDE_DIR CACHE)
  unset(NETCDF_LIBRARY CACHE)
  unset(NCDUMP CACHE)
  regrid2x_find_companion_libraries()
  if(NOT REGRID2X_COMPANION_LIBRARIES_FOUND)
    message(FATAL_ERROR "the packages of deps/debian-packages are installed, yet the libraries are not found")
  endif()
endif()

find_package(nlohmann_json 3 REQUIRED)
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
add_library(regrid2x_cairo INTERFACE)
target_include_directories(regrid2x_cairo INTERFACE "${CAIRO_INCLUDE_DIR}")
target_link_libraries(regrid2x_cairo INTERFACE "${CAIRO_LIBRARY}")
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
# The check loads libnetcdf only when it makes a NetCDF copy, by the name
# that the library gives itself (its SONAME); the tests link it.
add_library(regrid2x_netcdf_headers INTERFACE)
target_include_directories(regrid2x_netcdf_headers INTERFACE "${NETCDF_INCLUDE_DIR}")
target_link_libraries(regrid2x_netcdf_headers INTERFACE ${CMAKE_DL_LIBS})
execute_process(COMMAND objdump -p "${NETCDF_LIBRARY}" OUTPUT_VARIABLE netcdf_dynamic RESULT_VARIABLE rc)
if(rc EQUAL 0 AND netcdf_dynamic MATCHES "SONAME +([^\n]+)")
  set(REGRID2X_NETCDF_SONAME "${CMAKE_MATCH_1}")
else()
  get_filename_component(netcdf_real "${NETCDF_LIBRARY}" REALPATH)
  get_filename_component(REGRID2X_NETCDF_SONAME "${netcdf_real}" NAME)
endif()
target_compile_definitions(regrid2x_netcdf_headers INTERFACE REGRID2X_NETCDF_SONAME="${REGRID2X_NETCDF_SONAME}")
add_library(regrid2x_libnetcdf INTERFACE)
target_link_libraries(regrid2x_libnetcdf INTERFACE regrid2x_netcdf_headers "${NETCDF_LIBRARY}")

# What the tests use beyond the companion's libraries, from
# deps/debian-packages-test: Debian's own python3 with its jsonschema (the
# report is validated against docs/regrid2x-check.schema.json) and its
# xarray and netCDF4 (the way back from NetCDF), GNU parallel and jq (the
# README's campaign recipes).
function(regrid2x_find_test_tools)
  find_program(REGRID2X_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(PARALLEL parallel)
  find_program(JQ jq)
  find_program(CDO cdo)
  set(found FALSE)
  if(REGRID2X_PYTHON AND PARALLEL AND JQ AND CDO)
    execute_process(COMMAND "${REGRID2X_PYTHON}" -c "import jsonschema, xarray, netCDF4, distributed, pytest" RESULT_VARIABLE rc
                    OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
      set(found TRUE)
    endif()
  endif()
  set(REGRID2X_TEST_TOOLS_FOUND ${found} PARENT_SCOPE)
endfunction()
if(REGRID2X_TESTS)
  regrid2x_find_test_tools()
  if(NOT REGRID2X_TEST_TOOLS_FOUND)
    regrid2x_install_debian_packages("the tests" "${PROJECT_SOURCE_DIR}/deps/debian-packages-test")
    unset(REGRID2X_PYTHON CACHE)
    unset(PARALLEL CACHE)
    unset(JQ CACHE)
    unset(CDO CACHE)
    regrid2x_find_test_tools()
    if(NOT REGRID2X_TEST_TOOLS_FOUND)
      message(FATAL_ERROR "the packages of deps/debian-packages-test are installed, yet the tools are not found")
    endif()
  endif()
endif()

# The checks of the sources' habits (tools/lint.sh), from
# deps/debian-packages-lint: clang-format and clang-tidy of one version, so
# that one checkout gets one verdict on every machine.
if(REGRID2X_LINT)
  find_program(CLANG_FORMAT clang-format-14)
  find_program(CLANG_TIDY clang-tidy-14)
  if(NOT CLANG_FORMAT OR NOT CLANG_TIDY)
    regrid2x_install_debian_packages("the lint checks" "${PROJECT_SOURCE_DIR}/deps/debian-packages-lint")
    unset(CLANG_FORMAT CACHE)
    unset(CLANG_TIDY CACHE)
    find_program(CLANG_FORMAT clang-format-14 REQUIRED)
    find_program(CLANG_TIDY clang-tidy-14 REQUIRED)
  endif()
endif()
