# cmake --install: the libraries, their public headers under include/workcal/ (so that
# #include "model/WorkShift.h" works for consumers as in the library's own sources), the workcal
# program with its manual page and bash completion, a CMake package (find_package(workcal
# CONFIG)) and pkg-config files.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(WORKCAL_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/workcal)
set(WORKCAL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/workcal)

set(WORKCAL_LIBRARIES workcal workcal_ical)
if(WORKCAL_UI)
  list(APPEND WORKCAL_LIBRARIES workcal_ui)
endif()
foreach(library IN LISTS WORKCAL_LIBRARIES)
  target_include_directories(${library} PUBLIC
    $<INSTALL_INTERFACE:${WORKCAL_INSTALL_INCLUDEDIR}>)
  set_target_properties(${library} PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  if(BUILD_SHARED_LIBS)
    # The library's classes stay exported whole; only what is internal is hidden.
    target_link_options(${library} PRIVATE
      "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/workcal.map")
    set_property(TARGET ${library} APPEND PROPERTY LINK_DEPENDS
      ${PROJECT_SOURCE_DIR}/cmake/workcal.map)
  endif()
endforeach()

# Public headers: everything but the internals of the database and windowing layers, of the
# save (what its two sources share) and of the working-interval walk (callers reach the walk
# through CCalendar and service/WorkingIntervalSink.h).
# (The pen rasteriser's header stays: a device context keeps its span type as a member; its
# functions are hidden all the same.)
install(FILES workcal.h DESTINATION ${WORKCAL_INSTALL_INCLUDEDIR})
set(WORKCAL_HEADER_FOLDERS platform model service persistence view interchange)
if(WORKCAL_UI)
  install(FILES workcal_ui.h DESTINATION ${WORKCAL_INSTALL_INCLUDEDIR})
  list(APPEND WORKCAL_HEADER_FOLDERS dialogs)
else()
  set(WORKCAL_NO_UI_HEADERS REGEX "platform/ui/|view/(CalendarCanvas|LegendCanvas)\\.h$" EXCLUDE)
endif()
install(DIRECTORY ${WORKCAL_HEADER_FOLDERS}
  DESTINATION ${WORKCAL_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h"
  REGEX "platform/dao/(Engine|DatabaseAccess|PostgresWait|QueryText)\\.h$" EXCLUDE
  REGEX "platform/ZoneDatabase\\.h$" EXCLUDE
  REGEX "platform/(Program|LazyLibrary)\\.h$" EXCLUDE
  REGEX "platform/ui/WindowHost\\.h$" EXCLUDE
  REGEX "persistence/SaveSteps\\.h$" EXCLUDE
  ${WORKCAL_NO_UI_HEADERS}
  REGEX "interchange/(ICalendarText|ICalendarSource|RuleExpansion|RuleGivesDates)\\.h$" EXCLUDE
  REGEX "service/(IntervalWalk|IntervalPlacement|SplitShift|WorkingTimeIndex|ZonedIndex|CrewSources|CrewSweep|CrewTimeline)\\.h$" EXCLUDE)

install(TARGETS workcal workcal_ical EXPORT workcalTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT workcalTargets NAMESPACE workcal:: DESTINATION ${WORKCAL_INSTALL_CMAKEDIR})
if(WORKCAL_UI)
  install(TARGETS workcal_ui EXPORT workcalUiTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(EXPORT workcalUiTargets NAMESPACE workcal:: DESTINATION ${WORKCAL_INSTALL_CMAKEDIR})
endif()

configure_package_config_file(cmake/workcalConfig.cmake.in
  ${PROJECT_BINARY_DIR}/workcalConfig.cmake INSTALL_DESTINATION ${WORKCAL_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/workcalConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/workcalConfig.cmake
              ${PROJECT_BINARY_DIR}/workcalConfigVersion.cmake
  DESTINATION ${WORKCAL_INSTALL_CMAKEDIR})

# The link lines of the libraries a static workcal links privately, for Libs.private (not
# Requires.private: with --static that would also ask for the static libraries behind libpq).
find_package(PkgConfig REQUIRED)
foreach(module IN ITEMS sqlite3 libpq cairo libical)
  string(MAKE_C_IDENTIFIER "WORKCAL_PC_${module}" prefix)
  pkg_check_modules(${prefix} QUIET ${module})
  list(JOIN ${prefix}_LDFLAGS " " ${prefix}_FLAGS)
endforeach()
# The date library (the zone database) has no pkg-config file: its library's own name.
set(WORKCAL_PC_LIBS_PRIVATE
  "${WORKCAL_PC_sqlite3_FLAGS} ${WORKCAL_PC_libpq_FLAGS} ${WORKCAL_PC_cairo_FLAGS} -ldate-tz")
set(WORKCAL_UI_PC_LIBS_PRIVATE "${WORKCAL_PC_cairo_FLAGS}")
set(WORKCAL_ICAL_PC_LIBS_PRIVATE "${WORKCAL_PC_libical_FLAGS}")

# The files find their prefix from where they lie, so an installed tree may be moved (or
# installed with --prefix).
file(RELATIVE_PATH WORKCAL_PC_TO_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" WORKCAL_PC_TO_PREFIX "${WORKCAL_PC_TO_PREFIX}")

foreach(package IN LISTS WORKCAL_LIBRARIES)
  configure_file(cmake/${package}.pc.in ${PROJECT_BINARY_DIR}/${package}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${package}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

# The programs and their documents are the component "programs" too (cmake --install BUILD
# --component programs installs just them).
if(WORKCAL_HOST)
  # The programs of a shared build find the installed libraries from where they lie; those of a
  # static build need no library of ours, and get no run path at all: given one to install,
  # CMake pads the build tree's run path with empty entries to make room for it, and the
  # dynamic loader searches an empty entry as the current folder.
  if(BUILD_SHARED_LIBS)
    set_target_properties(workcal_cli PROPERTIES
      INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  endif()
  install(TARGETS workcal_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
  # The Calendar Editor's program, which `workcal edit` runs; not on PATH (one command, workcal).
  if(WORKCAL_UI)
    if(BUILD_SHARED_LIBS)
      file(RELATIVE_PATH WORKCAL_LIBEXEC_TO_LIBDIR "${CMAKE_INSTALL_FULL_LIBEXECDIR}"
           "${CMAKE_INSTALL_FULL_LIBDIR}")
      set_target_properties(workcal_edit PROPERTIES
        INSTALL_RPATH "$ORIGIN/${WORKCAL_LIBEXEC_TO_LIBDIR}")
    endif()
    install(TARGETS workcal_edit RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}
            COMPONENT programs)
  endif()
  if(EXISTS ${PROJECT_SOURCE_DIR}/docs/workcal.1)
    install(FILES docs/workcal.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
  endif()
  if(EXISTS ${PROJECT_SOURCE_DIR}/scripts/workcal-completion.bash)
    install(FILES scripts/workcal-completion.bash
      DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME workcal
      COMPONENT programs)
  endif()
endif()
