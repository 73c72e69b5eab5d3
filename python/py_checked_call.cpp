// Argument checks in front of the extension's functions (py_checked_call.h).
#include "py_checked_call.h"

#include <pybind11/stl.h>

#include <array>
#include <string>
#include <tuple>
#include <utility>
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

// The entry points are plain C functions of the interpreter (a method
// descriptor of the class for a method, a builtin function of the package
// for a function), so that their names, qualnames ("State.step") and reprs
// are the public ones and a wrong `self` is refused as Python refuses it.
// Each needs a C function of its own to know its layout: a fixed set made
// from a template, more than the package defines.
constexpr std::size_t kMaxEntryPoints = 48;
// Kept for the life of the process, as the module is (never destroyed: they
// hold Python objects, and the interpreter is gone at exit).
Layout* layouts[kMaxEntryPoints];
PyMethodDef definitions[kMaxEntryPoints];
std::size_t used = 0;

PyObject* Enter(std::size_t index, PyObject* self, PyObject* args, PyObject* kwargs) {
    try {
        const Layout& layout = *layouts[index];
        const auto positional = py::reinterpret_borrow<py::args>(args);
        const py::kwargs keywords = kwargs ? py::reinterpret_borrow<py::kwargs>(kwargs) : py::kwargs();
        return Call(layout, layout.method ? py::handle(self) : py::handle(), positional, keywords).release().ptr();
    } catch (py::error_already_set& e) {
        e.restore();
    } catch (py::builtin_exception& e) {
        e.set_error();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    }
    return nullptr;
}

template <std::size_t N>
PyObject* EntryPoint(PyObject* self, PyObject* args, PyObject* kwargs) {
    return Enter(N, self, args, kwargs);
}

template <std::size_t... N>
constexpr std::array<PyCFunctionWithKeywords, sizeof...(N)> EntryPoints(std::index_sequence<N...>) {
    return {&EntryPoint<N>...};
}

constexpr auto kEntryPoints = EntryPoints(std::make_index_sequence<kMaxEntryPoints>{});

}  // namespace

void DefineCheckedCall(py::module_& m) {
    m.def("_checked", [](py::object impl, const std::string& name, const std::string& qualname,
                         const std::vector<std::tuple<std::string, bool, bool, std::string>>& params,
                         const std::string& textSignature, const std::string& doc, py::object cls) -> py::object {
        if (used == kMaxEntryPoints) throw std::runtime_error("_checked: no entry point left");
        auto* layout = new Layout();
        layout->qualname = qualname;
        layout->method = !cls.is_none();
        layout->impl = std::move(impl);
        for (const auto& [n, kw, req, kind] : params) layout->params.push_back({n, kw, req, kind});
        const std::size_t index = used++;
        layouts[index] = layout;
        // CPython reads "name(signature)\n--\n\n" at the docstring's start as
        // the function's text signature and shows the rest as its __doc__.
        // Both strings live as long as the process, as the definition does.
        const std::string fullDoc = name + textSignature + "\n--\n\n" + doc;
        PyMethodDef& def = definitions[index];
        def.ml_name = (new std::string(name))->c_str();
        def.ml_doc = (new std::string(fullDoc))->c_str();
        def.ml_meth = reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(kEntryPoints[index]));
        def.ml_flags = METH_VARARGS | METH_KEYWORDS;
        PyObject* made = layout->method
                             ? PyDescr_NewMethod(reinterpret_cast<PyTypeObject*>(cls.ptr()), &def)
                             : PyCFunction_NewEx(&def, nullptr, py::str("morvane1").ptr());
        if (!made) throw py::error_already_set();
        return py::reinterpret_steal<py::object>(made);
    });
}
