// Argument checks in front of the extension's functions (py_checked_call.h).
#include "py_checked_call.h"

#include <pybind11/stl.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Param {
    std::string name;
    bool keywordOnly = false;
    bool required = false;
    std::string kind;  // "bool", "str" or ""
};

struct Layout {
    std::string qualname;  // "State.step", "load"
    std::vector<Param> params;
    bool method = false;
    py::object impl;
};

std::string Plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool IsNumpyBool(py::handle v) {
    static py::handle numpyBool = py::object(py::module_::import("numpy").attr("bool_")).release();
    return py::isinstance(v, numpyBool);
}

void CheckKind(const Layout& layout, const Param& p, py::handle v) {
    const auto typeName = [&] { return py::str(py::type::handle_of(v).attr("__name__")).cast<std::string>(); };
    if (p.kind == "bool" && !PyBool_Check(v.ptr()) && !IsNumpyBool(v))
        throw py::type_error(layout.qualname + "(): " + p.name + " takes True or False, got " + typeName());
    if (p.kind == "str" && !PyUnicode_Check(v.ptr()))
        throw py::type_error(layout.qualname + "(): " + p.name + " takes a str, got " + typeName());
}

// Checks the call as Python checks a call of a function with these
// parameters, then calls the implementation.
py::object Call(const Layout& layout, py::handle self, const py::args& args, const py::kwargs& kwargs) {
    const std::size_t extra = layout.method ? 1 : 0;  // Python counts self in its messages
    std::size_t positional = 0, requiredPositional = 0;
    for (const Param& p : layout.params) {
        if (p.keywordOnly) continue;
        ++positional;
        if (p.required) ++requiredPositional;
    }
    if (args.size() > positional) {
        const std::string takes =
            requiredPositional == positional
                ? Plural(positional + extra, "positional argument", "positional arguments")
                : "from " + std::to_string(requiredPositional + extra) + " to " +
                      Plural(positional + extra, "positional argument", "positional arguments");
        throw py::type_error(layout.qualname + "() takes " + takes + " but " + std::to_string(args.size() + extra) +
                             (args.size() + extra == 1 ? " was" : " were") + " given");
    }
    std::vector<bool> given(layout.params.size(), false);
    std::size_t index = 0;
    for (std::size_t i = 0; i < layout.params.size() && index < args.size(); ++i) {
        if (layout.params[i].keywordOnly) continue;
        CheckKind(layout, layout.params[i], args[index++]);
        given[i] = true;
    }
    for (const auto& [key, value] : kwargs) {
        const std::string name = py::str(key).cast<std::string>();
        std::size_t i = 0;
        while (i < layout.params.size() && layout.params[i].name != name) ++i;
        if (i == layout.params.size())
            throw py::type_error(layout.qualname + "() got an unexpected keyword argument '" + name + "'");
        if (given[i]) throw py::type_error(layout.qualname + "() got multiple values for argument '" + name + "'");
        CheckKind(layout, layout.params[i], value);
        given[i] = true;
    }
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < layout.params.size(); ++i)
        if (layout.params[i].required && !given[i]) missing.push_back("'" + layout.params[i].name + "'");
    if (!missing.empty()) {
        std::string names;
        for (std::size_t i = 0; i < missing.size(); ++i)
            names += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
        throw py::type_error(layout.qualname + "() missing " +
                             Plural(missing.size(), "required positional argument: ", "required positional arguments: ") + names);
    }
    if (!layout.method) return layout.impl(*args, **kwargs);
    py::list all;
    all.append(self);
    for (py::handle a : args) all.append(a);
    return layout.impl(*py::tuple(all), **kwargs);
}

}  // namespace

void DefineCheckedCall(py::module_& m) {
    m.def("_checked", [](py::object impl, const std::string& name, const std::string& qualname,
                         const std::vector<std::tuple<std::string, bool, bool, std::string>>& params,
                         const std::string& textSignature, const std::string& doc, py::object cls) -> py::object {
        auto layout = std::make_shared<Layout>();
        layout->qualname = qualname;
        layout->method = !cls.is_none();
        layout->impl = std::move(impl);
        for (const auto& [n, kw, req, kind] : params) layout->params.push_back({n, kw, req, kind});
        // CPython reads "name(signature)\n--\n\n" at the docstring's start as
        // the function's text signature and shows the rest as its __doc__.
        const std::string fullDoc = name + textSignature + "\n--\n\n" + doc;
        py::options options;
        options.disable_function_signatures();
        if (!layout->method)
            return py::cpp_function([layout](py::args args, py::kwargs kwargs) { return Call(*layout, {}, args, kwargs); },
                                    py::name(name.c_str()), py::doc(fullDoc.c_str()));
        return py::cpp_function(
            [layout](py::handle self, py::args args, py::kwargs kwargs) { return Call(*layout, self, args, kwargs); },
            py::name(name.c_str()), py::is_method(cls), py::doc(fullDoc.c_str()));
    });
}
