# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the staged files of the Debian
# package, before they are packed: usr/share/doc/morvane1 with the DEP-5
# copyright and the changelog made from CHANGELOG.md in Debian's format and
# compressed as Debian compresses it, and the .comment and .note sections
# stripped from the programs and the module as dh_strip does.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT IS_DIRECTORY "${root}/bin")
  message(FATAL_ERROR "debian_package_files: no staged programs under ${root}")
endif()

set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")
file(COPY_FILE "${CPACK_MORVANE1_COPYRIGHT}" "${doc}/copyright")
execute_process(
  COMMAND sh "${CPACK_MORVANE1_CHANGELOG_TOOL}" "${CPACK_MORVANE1_CHANGELOG}" "${CPACK_PACKAGE_NAME}"
          "${CPACK_DEBIAN_PACKAGE_MAINTAINER}"
  OUTPUT_FILE "${doc}/changelog" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "debian_package_files: the changelog could not be made from ${CPACK_MORVANE1_CHANGELOG}")
endif()
execute_process(COMMAND gzip -n -9 -f "${doc}/changelog" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "debian_package_files: gzip failed on ${doc}/changelog")
endif()
file(CHMOD "${doc}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD "${doc}/copyright" "${doc}/changelog.gz" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The compiler's identification (.comment) and the .note section are of no
# use in a package; the ELF files are the programs and the Python module.
file(GLOB_RECURSE candidates LIST_DIRECTORIES false "${root}/bin/*" "${root}/lib/*.so")
foreach(f ${candidates})
  file(READ "${f}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND "${CPACK_MORVANE1_STRIP}" --remove-section=.comment --remove-section=.note "${f}"
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "debian_package_files: ${CPACK_MORVANE1_STRIP} failed on ${f}")
    endif()
  endif()
endforeach()
