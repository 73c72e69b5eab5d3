"""Signatures and argument checks for the extension's functions: each is
replaced by a checked entry point made in C++ (_morvane1._checked: a
method descriptor of the class, or a builtin function of the package, with
the public name and qualname) that
refuses an unknown keyword with Python's usual message and a switch that is
not True or False with TypeError, carries its signature for
inspect.signature() and help(), and adds no frame to a traceback. The
parameters are read from the first line of the function's docstring,
"name(params) -> ret"; the types are in the stubs (__init__.pyi)."""
import ast
import inspect


def _parse(doc):
    """[(name, keyword_only, default or inspect.Parameter.empty, kind)] of a
    docstring starting "name(params) -> ret"; kind is "bool", "str" or ""."""
    first = doc.split("\n", 1)[0]
    fn = ast.parse(f"def {first}: pass").body[0]
    a = fn.args
    empty = inspect.Parameter.empty
    out = []
    positional = a.posonlyargs + a.args
    defaults = [None] * (len(positional) - len(a.defaults)) + list(a.defaults)
    for arg, default in [(p, d) for p, d in zip(positional, defaults)] + list(zip(a.kwonlyargs, a.kw_defaults)):
        kind = ast.unparse(arg.annotation) if arg.annotation is not None else ""
        out.append((arg.arg, arg in a.kwonlyargs,
                    empty if default is None else ast.literal_eval(default),
                    kind if kind in ("bool", "str") else ""))
    return out


def _text_signature(params, method):
    """The text signature CPython reads, e.g. "($self, /, n=1, *, cool=False)"
    ("$self": inspect drops it from a bound method)."""
    empty = inspect.Parameter.empty
    parts = ["$self", "/"] if method else []
    star = False
    for name, keyword_only, default, _ in params:
        if keyword_only and not star:
            parts.append("*")
            star = True
        parts.append(name if default is empty else f"{name}={default!r}")
    return "(" + ", ".join(parts) + ")"


def checked(module, f, qualname, cls=None):
    doc = f.__doc__ or ""
    params = _parse(doc)
    if cls is not None:
        params = params[1:]  # self
    body = doc.split("\n", 1)[1].lstrip("\n") if "\n" in doc else ""
    layout = [(name, keyword_only, default is inspect.Parameter.empty, kind)
            for name, keyword_only, default, kind in params]
    return module._checked(f, f.__name__, qualname, layout, _text_signature(params, cls is not None), body, cls)


def apply(module, cls, functions, methods):
    for name in functions:
        setattr(module, name, checked(module, getattr(module, name), name))
    for name in methods:
        setattr(cls, name, checked(module, getattr(cls, name), f"{cls.__name__}.{name}", cls))
    cls.__signature__ = inspect.Signature()
