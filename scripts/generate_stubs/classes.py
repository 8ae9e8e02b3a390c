"""The stub lines of classes: bases, constructor, members."""

import inspect
import types

from generate_stubs.annotations import Names
from generate_stubs.functions import (DUNDER_SIGNATURES, Sources, def_lines, docstring, function_lines, overloads,
                                      property_lines)
from generate_stubs.signatures import (documented_parameter_types, pybind_params, split_signature, takes_anything,
                                       text_signature_params, typed_params, without_self)

SKIPPED = {"__module__", "__doc__", "__dict__", "__weakref__", "__hash__", "__new__"}


def base_text(cls: type, names: Names) -> str:
    bases = []
    for base in cls.__bases__:
        if base.__name__ == "pybind11_object" or base is object:
            continue
        if base.__module__ == "builtins":
            bases.append(base.__name__)
        else:
            bases.append(names.class_reference(base.__module__, base.__name__))
    return f"({', '.join(bases)})" if bases else ""


def bound_type(tarvensim: types.ModuleType, value) -> str | None:
    """pybind11's type text of a property: its getter's result, else the value its setter
    takes (a write-only property)."""
    if not isinstance(value, property):
        return None
    if value.fget is not None:
        found = overloads(tarvensim, value.fget)
        return found[0].returns if len(found) == 1 else None
    found = overloads(tarvensim, value.fset) if value.fset is not None else []
    params = without_self(found[0].params) if len(found) == 1 else []
    return params[0].annotation if len(params) == 1 else None


def declared_types(cls: type) -> dict[str, str]:
    """The attribute types a class declares in its own `__annotations__` (type texts)."""
    declared = vars(cls).get("__annotations__", {})
    return {name: text for name, text in declared.items() if isinstance(text, str)}


def constructor_lines(tarvensim: types.ModuleType, cls: type, names: Names) -> list[str]:
    """`__init__` as the class's or its `__init__`'s docstring or pybind11 gives it; nothing
    for a class that refuses construction or inherits its constructor."""
    own_init = vars(cls).get("__init__")
    signature = getattr(cls, "__text_signature__", None)
    init_doc = getattr(own_init, "__doc__", None) if not isinstance(own_init, types.WrapperDescriptorType) else None
    class_doc = cls.__doc__ or ""
    found = [o for o in overloads(tarvensim, own_init) if not takes_anything(o)] if own_init is not None else []
    pybind = found[0] if len(found) == 1 else None
    for doc in (init_doc, class_doc):
        params_text, rest = split_signature(cls.__name__, doc)
        if params_text is None and doc is init_doc:
            params_text, rest = split_signature("", doc)  # "(origin, direction)"
        params = text_signature_params(params_text) if params_text is not None else None
        if params is not None:
            # The parameters are described under "Args:" of `__init__` or else of the class,
            # and the rest of the class's docstring stays the class's.
            typed = typed_params(params, rest if documented_parameter_types(rest) else class_doc, pybind, names)
            return def_lines("__init__", typed, "None", rest if doc is init_doc else "", "    ", True, False)
    if own_init is None:
        return []
    if signature and text_signature_params(signature[1:-1]) is not None:
        # A keyword constructor: one parameter per field.
        params = typed_params(text_signature_params(signature[1:-1]), class_doc, None, names,
                              fields=declared_types(cls))
        doc = "" if params else "Create a new instance with default values."
        return def_lines("__init__", params, "None", doc, "    ", True, False)
    if not found:
        return []
    lines = []
    for overload in found:
        if len(found) > 1:
            names.typing.add("overload")
            lines.append("    @overload")
        params = typed_params(pybind_params(without_self(overload.params), names), class_doc, overload, names)
        lines += def_lines("__init__", params, "None", init_doc or "", "    ", True, False)
    return lines


def reachable_classes(module: types.ModuleType) -> list[type]:
    """Classes of `module` that it does not list but whose objects its classes hold
    (reached by reading the attributes of default objects)."""
    # In the module's order, so that the stub lists the classes it finds in the same order
    # on every run.
    queue = [value for value in vars(module).values() if inspect.isclass(value)]
    listed = set(queue)
    found: list[type] = []
    while queue:
        cls = queue.pop(0)
        if getattr(cls, "__text_signature__", None) != "()":
            continue
        try:
            obj = cls()
        except Exception:
            continue
        for name, value in vars(cls).items():
            if not isinstance(value, types.GetSetDescriptorType):
                continue
            held = type(getattr(obj, name))
            if held.__module__ == module.__name__ and held not in listed and held not in found:
                found.append(held)
                queue.append(held)
    return found


def method_sources(tarvensim: types.ModuleType, value) -> Sources:
    function = value.__func__ if isinstance(value, (staticmethod, classmethod)) else value
    return Sources(getattr(function, "__doc__", None), overloads(tarvensim, function))


def class_lines(tarvensim: types.ModuleType, cls: type, names: Names, member_docs: dict) -> list[str]:
    """`member_docs` maps (module, class, member) to the member's docstring."""
    lines = [f"class {cls.__name__}{base_text(cls, names)}:"]
    lines += docstring(cls.__doc__ or "", "    ")
    names.hidden = {name for name in vars(cls) if not name.startswith("__")}
    members = constructor_lines(tarvensim, cls, names)
    for name, value in vars(cls).items():
        if name in SKIPPED or (name.startswith("__") and name not in DUNDER_SIGNATURES):
            continue
        if isinstance(value, (property, types.GetSetDescriptorType)):
            members += property_lines(name, value, names, declared_types(cls).get(name) or bound_type(tarvensim, value))
        elif isinstance(value, (staticmethod, classmethod)):
            members += function_lines(name, method_sources(tarvensim, value), names, "    ", True, True)
        elif callable(value):
            members += function_lines(name, method_sources(tarvensim, value), names, "    ", True, False,
                                      owner=cls.__name__)
        elif isinstance(value, cls):
            members.append(f"    {name}: {cls.__name__}")
            members += docstring(member_docs.get((cls.__module__, cls.__name__, name), ""), "    ")
    names.hidden = set()
    if not members and not cls.__doc__:
        members.append("    ...")
    return lines + members


def stub_classes(module: types.ModuleType) -> list[type]:
    """The classes a module's stub defines: the listed ones, then the reachable ones."""
    return [v for v in vars(module).values() if inspect.isclass(v)] + reachable_classes(module)
