# The Debian package: `cpack -G DEB` in the build folder makes
# morvane1_<version>_<arch>.deb from the install rules, with its library
# dependencies computed from the programs (dpkg-shlibdeps) and the
# maintainer scripts that bring the menu, file types and icons up to date.
set(CPACK_PACKAGE_NAME morvane1)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Morvane1 maintainers <morvane1@localhost>" CACHE STRING "The package's maintainer (Debian Maintainer field)")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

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

# The Python module is built for one interpreter version; its numpy arrays
# want python3-numpy.
set(depends)
if(TARGET morvane1_python)
  math(EXPR next_minor "${Python3_VERSION_MINOR} + 1")
  list(APPEND depends "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR})"
                      "python3 (<< ${Python3_VERSION_MAJOR}.${next_minor})")
endif()
list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-numpy, shared-mime-info, desktop-file-utils")

configure_file(${PROJECT_SOURCE_DIR}/data/debian/postinst ${PROJECT_BINARY_DIR}/debian/postinst COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/debian/postrm ${PROJECT_BINARY_DIR}/debian/postrm COPYONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/postinst ${PROJECT_BINARY_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
