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
  if(nlohmann_json_FOUND AND CAIRO_INCLUDE_DIR AND CAIRO_LIBRARY AND PNG_FOUND AND FREETYPE_FOUND
     AND REGRID2X_FONT_REGULAR AND REGRID2X_FONT_BOLD)
    set(REGRID2X_COMPANION_LIBRARIES_FOUND TRUE PARENT_SCOPE)
  else()
    set(REGRID2X_COMPANION_LIBRARIES_FOUND FALSE PARENT_SCOPE)
  endif()
endfunction()

regrid2x_find_companion_libraries()
if(NOT REGRID2X_COMPANION_LIBRARIES_FOUND)
  file(STRINGS "${PROJECT_SOURCE_DIR}/deps/debian-packages" packages REGEX "^[^#]")
  list(JOIN packages " " package_list)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  find_program(APT_GET apt-get)
  if(NOT uid STREQUAL "0" OR NOT APT_GET)
    message(FATAL_ERROR "regrid2x-check needs Debian packages that are missing; run:\n"
                        "  sudo apt-get install -y ${package_list}\n")
  endif()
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
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "apt-get could not install ${package_list}")
  endif()
  unset(CAIRO_INCLUDE_DIR CACHE)
  unset(CAIRO_LIBRARY CACHE)
  unset(REGRID2X_FONT_REGULAR CACHE)
  unset(REGRID2X_FONT_BOLD CACHE)
  regrid2x_find_companion_libraries()
  if(NOT REGRID2X_COMPANION_LIBRARIES_FOUND)
    message(FATAL_ERROR "${package_list} installed, yet the libraries are not found")
  endif()
endif()

find_package(nlohmann_json 3 REQUIRED)
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
add_library(regrid2x_cairo INTERFACE)
target_include_directories(regrid2x_cairo INTERFACE "${CAIRO_INCLUDE_DIR}")
target_link_libraries(regrid2x_cairo INTERFACE "${CAIRO_LIBRARY}")
