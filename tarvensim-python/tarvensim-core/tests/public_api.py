"""The module's public API as a user reaches it: its functions and classes, their
methods, and the parameter names their text signatures promise."""

import re
import types

import tarvensim


def public_functions_and_classes():
    """The functions of the module and its submodules, and its classes (an exception
    class takes any arguments, and is left out)."""
    modules, seen, functions, classes = [tarvensim], set(), [], []
    while modules:
        module = modules.pop()
        for name in dir(module):
            value = getattr(module, name)
            if isinstance(value, types.ModuleType):
                if value.__name__.startswith("tarvensim.") and value.__name__ not in seen:
                    seen.add(value.__name__)
                    modules.append(value)
            elif isinstance(value, type):
                if not issubclass(value, BaseException) and value not in classes:
                    classes.append(value)
            elif type(value).__name__ == "builtin_function_or_method":
                functions.append(value)
    return functions, classes


def own_methods(class_):
    """The names and functions a class defines itself."""
    return [(key, member) for key, member in ((key, getattr(class_, key)) for key in vars(class_))
            if type(member).__name__ in ("builtin_function_or_method", "instancemethod")]


def public_callables():
    """Every function of the module and its submodules, and every class with its own
    functions and methods."""
    functions, classes = public_functions_and_classes()
    found = []
    for class_ in classes:
        found.append(class_)
        found += [member for _, member in own_methods(class_)]
    return found + functions


def parameter_names(callable_):
    """The parameters the first docstring line names ("get_link($self, arg)" gives
    ["$self", "arg"]), defaults and markers left out; None without such a line."""
    lines = (getattr(callable_, "__doc__", None) or "").splitlines()
    signature = re.match(r"^\w+\((.*)\)", lines[0]) if lines else None
    if signature is None:
        return None
    parameters = [p.split("=")[0].strip().lstrip("*") for p in signature.group(1).split(",")]
    return [p for p in parameters if p and p != "/"]
