// morvane1._ReplacingFile: the programs' safe replace (persist/atomic_write.h)
// for the files the Python package writes itself (exports), so that links
// are written through, folders, devices and pipes are refused, and a file
// the user may not write stays as it is, as for the command line.
#pragma once

#include "py_errors.h"

void DefineReplacingFile(py::module_& m);
