// Entry points that check their arguments as Python functions do before the
// extension's own function runs: an unknown keyword gives Python's usual
// "got an unexpected keyword argument 'x'", a switch that is not True or
// False a TypeError, and inspect.signature()/help() see the real parameters
// (the text signature CPython reads from the docstring). Written in C++, so
// that a traceback shows no wrapper frame.
#pragma once

#include <pybind11/pybind11.h>

namespace py = pybind11;

// Defines morvane1._morvane1._checked(impl, name, qualname, params,
// text_signature, doc, cls): a function (a method of cls when cls is not
// None) that checks its arguments against params, a list of
// (name, keyword_only, required, kind) with kind "bool", "str" or "", and
// then calls impl with them.
void DefineCheckedCall(py::module_& m);
