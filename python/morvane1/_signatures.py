"""Signatures for inspect.signature() and help(): the extension's functions
carry theirs only as the first line of their docstring; each is wrapped in
a Python function with that signature (names, defaults, keyword-only
marks). The types are in the stubs (__init__.pyi), not repeated here."""
import ast
import functools
import inspect


def _parse(doc):
    """The inspect.Signature of a docstring starting "name(params) -> ret"."""
    first = doc.split("\n", 1)[0]
    tree = ast.parse(f"def {first}: pass")
    fn = tree.body[0]
    a = fn.args
    P = inspect.Parameter
    params = []
    positional = a.posonlyargs + a.args
    defaults = [None] * (len(positional) - len(a.defaults)) + list(a.defaults)
    for arg, default in zip(positional, defaults):
        params.append(P(arg.arg, P.POSITIONAL_OR_KEYWORD,
                        default=P.empty if default is None else ast.literal_eval(default)))
    for arg, default in zip(a.kwonlyargs, a.kw_defaults):
        params.append(P(arg.arg, P.KEYWORD_ONLY, default=P.empty if default is None else ast.literal_eval(default)))
    return inspect.Signature(params)


def with_signature(f):
    """f wrapped in a Python function whose signature is the one its docstring states."""
    sig = _parse(f.__doc__)

    @functools.wraps(f)
    def call(*args, **kwargs):
        return f(*args, **kwargs)

    call.__signature__ = sig
    call.__doc__ = f.__doc__.split("\n", 1)[1].lstrip("\n") if "\n" in f.__doc__ else ""
    del call.__wrapped__  # inspect would follow it to the extension's function
    call.__module__ = "morvane1"
    return call


def apply(module, cls, functions, methods):
    for name in functions:
        setattr(module, name, with_signature(getattr(module, name)))
    for name in methods:
        setattr(cls, name, with_signature(getattr(cls, name)))
    cls.__signature__ = inspect.Signature()
