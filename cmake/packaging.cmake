# What the Linux package holds and how CPack makes it (cpack -G DEB in
# build/linux, run by scripts/package). The Windows installers are made by
# NSIS from packaging/windows/velorin.nsi instead.
if(WIN32)
  return()
endif()

include(GNUInstallDirs)

# The packaged programs are the same bytes wherever they are built: no build
# folder in what the compiler writes. Set on the targets, which exist by now.
function(_velorin_map_prefix dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t IN LISTS _targets)
    get_target_property(_type ${_t} TYPE)
    if(NOT _type STREQUAL "INTERFACE_LIBRARY" AND NOT _type STREQUAL "UTILITY")
      target_compile_options(${_t} PRIVATE -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_d IN LISTS _subdirs)
    _velorin_map_prefix(${_d})
  endforeach()
endfunction()
_velorin_map_prefix(${PROJECT_SOURCE_DIR}/src)

# The address and maintainer come from packaging/project, their one place.
function(_velorin_project_value key out)
  file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/project _line REGEX "^${key}=")
  set(_value "")
  if(_line)
    list(GET _line -1 _last)
    string(REGEX REPLACE "^${key}=" "" _value "${_last}")
  endif()
  if(_value STREQUAL "")
    message(FATAL_ERROR "packaging/project has no ${key}")
  endif()
  set(${out} "${_value}" PARENT_SCOPE)
endfunction()
_velorin_project_value(HOMEPAGE VELORIN_HOMEPAGE)
_velorin_project_value(MAINTAINER VELORIN_MAINTAINER)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/project)

set(_pkg_dir ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_pkg_dir})

if(TARGET velorin)
  # The hack lives where XScreenSaver looks for it; the same program is on the
  # PATH for running it by hand.
  file(CREATE_LINK ../${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver/velorin ${_pkg_dir}/velorin SYMBOLIC)
  install(FILES ${_pkg_dir}/velorin DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET velorin)
  # MATE's and Xfce's screen savers list the entries of this folder; they
  # run a command only from the hack folders, where the package puts it.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/velorin.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
endif()
if(TARGET velorin-render)
  install(TARGETS velorin-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Debian's documentation: copyright, README.Debian and a changelog, which a
# package without a Debian revision (a native one) keeps as changelog.gz.
string(TIMESTAMP VELORIN_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${_pkg_dir}/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${_pkg_dir}/changelog RESULT_VARIABLE _gzip_status)
if(NOT _gzip_status EQUAL 0)
  message(FATAL_ERROR "gzip of the Debian changelog failed")
endif()
set(_doc ${CMAKE_INSTALL_DATADIR}/doc/velorin)
install(FILES
  ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
  ${PROJECT_SOURCE_DIR}/packaging/debian/README.Debian
  ${_pkg_dir}/changelog.gz
  DESTINATION ${_doc})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velorin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Velorin developers")
set(CPACK_PACKAGE_CONTACT "${VELORIN_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELORIN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VELORIN_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | mate-screensaver")
set(CPACK_DEBIAN_PACKAGE_ENHANCES xscreensaver)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Summary line, then the long description (CPack indents it).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "screen saver of lit coloured triangles with flowing colours
Velorin draws a field of small, lit, coloured triangles over a regular grid.
Every point carries three values from one of thirty patterns; a slowly
drifting rotation turns them into colours that flow while the points stay in
place, and a relief effect shades them. It uses OpenGL 1.1.
.
This package holds the saver as an XScreenSaver hack with its settings page,
the same program to run in a window or full screen, and velorin-render, which
draws frames to PNG files without a display.")

include(CPack)
