# The layers of regrid2x, bottom up, each a library that links only the
# layers below it.  A layer's headers are reachable as "<folder>/<name>.h"
# only by the layers that link it: each folder is exposed through a folder
# of its own in the build tree, so an include of a higher layer does not
# build.
#
#   base     failures and their diagnostics, name fields, the POSIX calls,
#            the floating-point mode and the standard streams of a process
#   fields   grid dimensions and the twenty arrays            (base)
#   numbers  number kernels: pure functions on bytes and doubles
#   io       files: free-form reader, coarse and fine readers, fine text, writers
#                                                             (base fields numbers)
#   grid     coordinates and boundary layers                  (fields)
#   regrid   interpgen2d and the plan                         (base fields)
#   driver   the steps of a run, the prompts, names, the run  (all of them)
#
# The companions' shared floors, each used by two or three of them:
#   report   a companion's Failure and its one Reporter (standard error and
#            the JSON object), the adapter of regrid2x's own failures,
#            standard output, the run of a companion's main    (base)
#   output   the careful output writer, the ending signals,   (base io report command)
#            the outputs after a report, the block of output options
#   command  the one table-driven command-line parser, and a
#            program found on the PATH and run to its end  (base io report)
#   drawing  canvas, scales, colour maps, fonts, shared panels, PNG
#                                                             (base fields output)
#   digest   a file's SHA-256, taken as it is read, with libcrypto
#                                                             (base io output)
#   netcdf   libnetcdf loaded on first use, the copy's one schema, a
#            netCDF-3 header's extent                         (base fields output)
#   rung     a state on any grid of the family: the grid rule, the reading
#            of a state's files, and their writing whole
#                                  (base fields numbers io grid report output)
# and their six rooms, each a tool's own library and namespace:
#   check    regrid2x-check: one result of a check and its renderings
#            (table, JSON, picture, NetCDF copy)   (the tool's layers, every floor)
#   restart  regrid2x-restart: a state written back from NetCDF
#                                     (the tool's but regrid; report output command netcdf rung)
#   refine   regrid2x-refine: a state of any grid on the grid of twice the
#            resolution, by regrid2x's rules   (the tool's layers; report output command rung)
#   coarsen  regrid2x-coarsen: a state of any grid on the grid of half the
#            resolution, each value a mean of the finer ones
#                                     (the tool's but regrid, driver; report output command rung)
#   diff     regrid2x-diff: two states compared, its table, JSON, picture
#            and NetCDF file      (base fields io grid; report output command drawing digest netcdf)
#   export   regrid2x-export: saved states as they stand into a NetCDF file
#                       (the tool's but regrid; report output command digest netcdf)
#   job      regrid2x-job: every state of a folder regridded and checked
#                       (base fields io driver; report output command)
#   campaign regrid2x-campaign: one regrid2x-job a state of a tree of
#            folders under GNU parallel, summed up   (base; report output command)
# and the Python package's room:
#   python   the extension module regrid2x._core: readers, regrid, writers,
#            check and diff in the interpreter's process
#                       (the tool's but regrid; report output digest netcdf,
#                        and the rooms check diff export restart)

set(REGRID2X_LAYER_SOURCES_base fail.cpp folder.cpp fpmode.cpp interrupt.cpp posix.cpp shellword.cpp stateid.cpp stdstreams.cpp)
set(REGRID2X_LAYER_SOURCES_fields fields.cpp statefiles.cpp)
set(REGRID2X_LAYER_SOURCES_numbers convert.cpp decimal.cpp exact.cpp scitext.cpp)
set(REGRID2X_LAYER_SOURCES_io files/nameguard.cpp files/openfile.cpp
    reader/entrybuilder.cpp reader/filesource.cpp reader/freeform.cpp reader/readcoarse.cpp
    reader/readfile.cpp
    reader/readfine.cpp
    text/comparefine.cpp text/finetext.cpp
    writer/finefile.cpp writer/writefine.cpp)
set(REGRID2X_LAYER_SOURCES_grid fillbounds.cpp makegrids.cpp)
set(REGRID2X_LAYER_SOURCES_regrid interpfields.cpp interpgen2d.cpp)
set(REGRID2X_LAYER_SOURCES_driver askdigit.cpp makename.cpp run.cpp steps.cpp)
# The companions' shared floors, then their six rooms.
set(REGRID2X_LAYER_SOURCES_report companion.cpp jsonobject.cpp readerfault.cpp reporter.cpp standard.cpp)
set(REGRID2X_LAYER_SOURCES_output afterreport.cpp endingsignals.cpp outputfile.cpp outputoptions.cpp placetogether.cpp stateguard.cpp)
set(REGRID2X_LAYER_SOURCES_command commandline.cpp process.cpp)
set(REGRID2X_LAYER_SOURCES_drawing canvas.cpp fonts.cpp panels.cpp pngfile.cpp scale.cpp)
set(REGRID2X_LAYER_SOURCES_digest fingerprint.cpp fingerprintaside.cpp)
set(REGRID2X_LAYER_SOURCES_netcdf classicextent.cpp gridfile.cpp library.cpp schema.cpp)
set(REGRID2X_LAYER_SOURCES_check options.cpp run.cpp
    result/check.cpp result/figures.cpp result/finestate.cpp result/fineverdicts.cpp result/firstdifference.cpp
    result/result.cpp
    table/shown.cpp table/table.cpp json/json.cpp picture/checkpicture.cpp picture/fieldpanels.cpp picture/valuecloseups.cpp
    copy/netcdfcopy.cpp)
set(REGRID2X_LAYER_SOURCES_rung coarsen.cpp gridrule.cpp readstate.cpp statetext.cpp writestate.cpp)
set(REGRID2X_LAYER_SOURCES_restart netcdfstate.cpp options.cpp run.cpp staterules.cpp)
set(REGRID2X_LAYER_SOURCES_refine options.cpp run.cpp)
set(REGRID2X_LAYER_SOURCES_coarsen options.cpp run.cpp)
set(REGRID2X_LAYER_SOURCES_export exportfile.cpp options.cpp run.cpp savedstate.cpp)
set(REGRID2X_LAYER_SOURCES_job folderstates.cpp options.cpp privatefolder.cpp run.cpp state.cpp)
set(REGRID2X_LAYER_SOURCES_campaign handedback.cpp joblog.cpp keptfiles.cpp lock.cpp options.cpp parallel.cpp run.cpp statelist.cpp summary.cpp)
set(REGRID2X_LAYER_SOURCES_python datasetvariables.cpp layout.cpp module.cpp restore.cpp statefile.cpp tools.cpp workers.cpp)
set(REGRID2X_LAYER_SOURCES_diff options.cpp run.cpp
    result/comparison.cpp result/difference.cpp result/exactsum.cpp result/rungs.cpp result/state.cpp table/table.cpp json/json.cpp
    picture/diffpicture.cpp copy/diffnetcdf.cpp)

set(REGRID2X_LAYER_USES_base "")
set(REGRID2X_LAYER_USES_fields base)
set(REGRID2X_LAYER_USES_numbers "")
set(REGRID2X_LAYER_USES_io base fields numbers)
set(REGRID2X_LAYER_USES_grid fields)
set(REGRID2X_LAYER_USES_regrid base fields)
set(REGRID2X_LAYER_USES_driver base fields numbers io grid regrid)
set(REGRID2X_LAYER_USES_report base)
set(REGRID2X_LAYER_USES_output base io report command)
set(REGRID2X_LAYER_USES_command base io report)
set(REGRID2X_LAYER_USES_drawing base fields output)
set(REGRID2X_LAYER_USES_digest base io output)
set(REGRID2X_LAYER_USES_netcdf base fields output)
set(REGRID2X_LAYER_USES_check base fields numbers io grid regrid driver report output command drawing digest netcdf rung)
set(REGRID2X_LAYER_USES_rung base fields numbers io grid report output)
set(REGRID2X_LAYER_USES_restart base fields numbers io grid driver report output command netcdf rung)
set(REGRID2X_LAYER_USES_refine base fields numbers io grid regrid driver report output command rung)
set(REGRID2X_LAYER_USES_coarsen base fields numbers io grid report output command rung)
set(REGRID2X_LAYER_USES_diff base fields io grid report output command drawing digest netcdf rung)
set(REGRID2X_LAYER_USES_job base fields numbers io grid driver report output command rung)
set(REGRID2X_LAYER_USES_campaign base report output command)
set(REGRID2X_LAYER_USES_export base fields numbers io grid driver report output command digest netcdf rung)
set(REGRID2X_LAYER_USES_python base fields io grid driver report output digest netcdf rung check diff export restart)

# The tool's layers, and the companion's, built on them with libraries of
# its own (cmake/dependencies.cmake).
set(REGRID2X_LAYERS base fields numbers io grid regrid driver)
set(REGRID2X_COMPANION_LAYERS report output command drawing digest netcdf rung check restart refine coarsen diff export job campaign)
# The Python package's room, its extension module built on position-
# independent copies of the layers it uses (cmake/python.cmake).
set(REGRID2X_PACKAGE_ROOMS python)

# regrid2x_expose(<folder>): src/<folder> as "<folder>/..." under the include
# folder layers/<folder> of the build, and nothing else.
function(regrid2x_expose folder)
  set(exposed "${PROJECT_BINARY_DIR}/layers/${folder}")
  file(MAKE_DIRECTORY "${exposed}")
  file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/${folder}" "${exposed}/${folder}" SYMBOLIC)
endfunction()

foreach(layer ${REGRID2X_LAYERS} ${REGRID2X_COMPANION_LAYERS} ${REGRID2X_PACKAGE_ROOMS})
  regrid2x_expose(${layer})
endforeach()

# regrid2x_add_layer(<layer> <suffix> [options...]): the library
# regrid2x_<layer><suffix>, compiled with the given extra options.
function(regrid2x_add_layer layer suffix)
  set(target regrid2x_${layer}${suffix})
  list(TRANSFORM REGRID2X_LAYER_SOURCES_${layer} PREPEND "${PROJECT_SOURCE_DIR}/src/${layer}/"
       OUTPUT_VARIABLE sources)
  if(suffix STREQUAL "")
    add_library(${target} STATIC ${sources})
  else()
    add_library(${target} STATIC EXCLUDE_FROM_ALL ${sources})
  endif()
  target_include_directories(${target} PUBLIC "${PROJECT_BINARY_DIR}/layers/${layer}")
  target_link_libraries(${target} PUBLIC regrid2x_flags)
  foreach(used ${REGRID2X_LAYER_USES_${layer}})
    target_link_libraries(${target} PUBLIC regrid2x_${used}${suffix})
  endforeach()
  if(ARGN)
    target_compile_options(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# regrid2x_add_layers(<suffix> [options...]): the tool's layers (the tests
# build them at -O0 and -O3 too).
function(regrid2x_add_layers suffix)
  foreach(layer ${REGRID2X_LAYERS})
    regrid2x_add_layer(${layer} "${suffix}" ${ARGN})
  endforeach()
endfunction()
