# The Debian package: `cpack -G DEB` in the build folder makes
# morvane1_<version>_<arch>.deb from the install rules, with its library
# dependencies computed from the programs (dpkg-shlibdeps), the maintainer
# scripts that bring the menu, file types, icons and the Python module's
# compiled files up to date, and usr/share/doc/morvane1 with the copyright
# and the changelog (cmake/debian_package_files.cmake, run by cpack on the
# staged files). A native package: its version is the project's.
set(CPACK_PACKAGE_NAME morvane1)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

# The maintainer is whoever builds the package, as Debian's own tools take
# it: -DMORVANE1_PACKAGER="Name <address>", else DEBFULLNAME and DEBEMAIL
# (DEBEMAIL may also be "Name <address>"). Without them the package names a
# local address and is for local use only: lintian calls that address bogus.
set(MORVANE1_PACKAGER "" CACHE STRING "The package's maintainer, \"Name <address>\" (default: DEBFULLNAME <DEBEMAIL>)")
set(MORVANE1_PACKAGE_LOCAL_ONLY OFF)
if(MORVANE1_PACKAGER)
  set(maintainer "${MORVANE1_PACKAGER}")
elseif("$ENV{DEBEMAIL}" MATCHES "^(.+) <(.+@.+)>$")
  set(maintainer "$ENV{DEBEMAIL}")
elseif("$ENV{DEBEMAIL}" MATCHES "^[^ <>]+@[^ <>]+$")
  set(name "$ENV{DEBFULLNAME}")
  if(NOT name)
    string(REGEX REPLACE "@.*" "" name "$ENV{DEBEMAIL}")
  endif()
  set(maintainer "${name} <$ENV{DEBEMAIL}>")
else()
  set(maintainer "Morvane1 local build <morvane1@localhost>")
  set(MORVANE1_PACKAGE_LOCAL_ONLY ON)
  message(STATUS "Debian package for local use only: no maintainer given (DEBFULLNAME and DEBEMAIL, "
                 "or -DMORVANE1_PACKAGER=\"Name <address>\"), so it names ${maintainer}, "
                 "which lintian reports as bogus-mail-host")
endif()
set(CPACK_PACKAGE_CONTACT "${maintainer}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${maintainer}")
# scripts/package reads this to say so after building.
file(WRITE ${PROJECT_BINARY_DIR}/debian/local-only "${MORVANE1_PACKAGE_LOCAL_ONLY}\n")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # morvane1_1.1_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${MORVANE1_HOMEPAGE}")
# The long description under the summary; CPack indents it as Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Morvane1 simulates, step by step, up to 60 interacting particles (taons)
in three dimensions in 80-bit extended precision and shows them in a view
that can be turned, zoomed and panned. The package holds the desktop
program morvane1, the command-line tool morvane1-cli, their manual pages
and, when it was built, the Python module morvane1.")

set(depends)
# The window needs Qt's platform plugin for X (xcb), which is not a library
# the programs link: the package that holds it, asked of dpkg, unless that
# is Qt's GUI library's own package (as on Debian 12), which the computed
# dependencies already name.
function(morvane1_owner path out)
  set(owner)
  if(path AND EXISTS "${path}")
    execute_process(COMMAND dpkg-query -S "${path}" OUTPUT_VARIABLE found ERROR_QUIET)
    string(REGEX MATCH "^[^:,]+" owner "${found}")
  endif()
  set(${out} "${owner}" PARENT_SCOPE)
endfunction()
if(TARGET morvane1)
  find_package(Qt6 QUIET COMPONENTS Gui)
  morvane1_owner("${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/platforms/libqxcb.so" xcb_package)
  set(gui_library)
  if(TARGET Qt6::Gui)
    get_target_property(gui_library Qt6::Gui IMPORTED_LOCATION_NONE)
    if(NOT gui_library)
      get_target_property(gui_library Qt6::Gui IMPORTED_LOCATION_RELEASE)
    endif()
  endif()
  morvane1_owner("${gui_library}" gui_package)
  if(NOT xcb_package)
    list(APPEND depends qt6-qpa-plugins)
  elseif(NOT xcb_package STREQUAL gui_package)
    list(APPEND depends "${xcb_package}")
  endif()
endif()
# The Python module is built for one interpreter version; its numpy arrays
# want python3-numpy.
if(TARGET morvane1_python)
  math(EXPR next_minor "${Python3_VERSION_MINOR} + 1")
  list(APPEND depends "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR})"
                      "python3 (<< ${Python3_VERSION_MAJOR}.${next_minor})")
endif()
list(REMOVE_DUPLICATES depends)
list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion, python3-numpy, shared-mime-info, desktop-file-utils")

# Maintainer scripts: the Python module's compiled files are made at
# install (py3compile) and removed before removal (py3clean), as Debian's
# Python packages do; nothing of them stays behind.
if(TARGET morvane1_python)
  set(MORVANE1_PYTHON_POSTINST [=[
    if command -v py3compile >/dev/null 2>&1; then
        py3compile -p morvane1
    fi]=])
  set(MORVANE1_PYTHON_PRERM [=[
if command -v py3clean >/dev/null 2>&1; then
    py3clean -p morvane1
fi]=])
else()
  set(MORVANE1_PYTHON_POSTINST ":")
  set(MORVANE1_PYTHON_PRERM ":")
endif()
set(scripts)
foreach(script postinst prerm postrm)
  configure_file(${PROJECT_SOURCE_DIR}/data/debian/${script} ${PROJECT_BINARY_DIR}/debian/${script} @ONLY)
  list(APPEND scripts ${PROJECT_BINARY_DIR}/debian/${script})
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${scripts})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# usr/share/doc/morvane1 and the last touches on the staged files.
configure_file(${PROJECT_SOURCE_DIR}/data/debian/copyright ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
set(CPACK_MORVANE1_COPYRIGHT ${PROJECT_BINARY_DIR}/debian/copyright)
set(CPACK_MORVANE1_CHANGELOG ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set(CPACK_MORVANE1_CHANGELOG_TOOL ${PROJECT_SOURCE_DIR}/data/tools/debian_changelog.sh)
set(CPACK_MORVANE1_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_package_files.cmake)

include(CPack)
