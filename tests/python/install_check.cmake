# Installs the Python package into a fresh prefix and imports it from there,
# outside the build tree: the extension, the package's .py files and the
# stubs must all be in the prefix's site folder.
#   cmake -DBUILD=<build> -DPY=<python> -DSITE=<site folder> -DPREFIX=<tmp> -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}" --component python
  RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
if(IS_ABSOLUTE "${SITE}")
  message(FATAL_ERROR "the site folder ${SITE} is not relative to the prefix")
endif()
set(site "${PREFIX}/${SITE}")
foreach(f __init__.py _errors.py __init__.pyi py.typed)
  if(NOT EXISTS "${site}/morvane1/${f}")
    message(FATAL_ERROR "not installed: ${site}/morvane1/${f}")
  endif()
endforeach()
set(code [[
import pathlib, sys, morvane1
where = pathlib.Path(morvane1.__file__).resolve()
assert where.is_relative_to(pathlib.Path(sys.argv[1]).resolve()), where
s = morvane1.square()
s.step(5, threads=1)
assert s.step_counter == 5 and s != morvane1.square()
print("imported", morvane1.__version__, "from", where.parent)
]])
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PYTHONPATH=${site}" "${PY}" -B -c "${code}" "${PREFIX}"
  WORKING_DIRECTORY "${PREFIX}" RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "import from the installed prefix failed")
endif()
