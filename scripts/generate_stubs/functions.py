"""The stub lines of functions, methods and properties."""

import dataclasses
import types

from generate_stubs.annotations import Names, untyped
from generate_stubs.signatures import (Overload, Param, argument_form, documented_return_type, parse_overload,
                                       pybind_params, split_signature, takes_anything, text_signature_params,
                                       typed_params, without_self)

# Special methods shown in the stubs, with the parameters and return used when the
# method's docstring gives none.
DUNDER_SIGNATURES = {
    "__len__": ("", "int"),
    "__getitem__": ("index", None),
    "__eq__": ("other", "bool"),
    "__ne__": ("other", "bool"),
    "__int__": ("", "int"),
    "__repr__": ("", "str"),
    "__str__": ("", "str"),
    "__enter__": ("", None),
    "__exit__": ("exc_type, exc_value, traceback", None),
}
# Parameters whose type the data model fixes.
DUNDER_PARAMETER_TYPES = {("__eq__", "other"): "object", ("__ne__", "other"): "object"}


def docstring(doc: str, indent: str) -> list[str]:
    if not doc:
        return []
    escaped = doc.replace("\\", "\\\\").replace('"""', '\\"\\"\\"')
    if escaped.endswith('"'):
        escaped = escaped[:-1] + '\\"'
    body = "\n".join((indent + line) if line and n else line for n, line in enumerate(escaped.split("\n")))
    return [f'{indent}"""{body}"""']


def overloads(tarvensim: types.ModuleType, function) -> list[Overload]:
    found = [parse_overload(text) for text in tarvensim._overload_signatures(function)]
    return [o for o in found if o is not None]


@dataclasses.dataclass
class Sources:
    """What is known of one callable: its docstring and pybind11's signatures."""
    doc: str | None
    overloads: list[Overload]


def def_lines(name: str, params: list[Param], returns: str, doc: str, indent: str, method: bool,
              static: bool) -> list[str]:
    texts = (["self"] if method and not static else []) + [p.text() for p in params]
    lines = [f"{indent}@staticmethod"] if static else []
    lines.append(f"{indent}def {name}({', '.join(texts)}) -> {returns}:")
    lines += docstring(doc, indent + "    ")
    lines.append(f"{indent}    ...")
    return lines


def function_lines(name: str, sources: Sources, names: Names, indent: str, method: bool, static: bool,
                   owner: str | None = None) -> list[str]:
    """`owner`: the class of a method, which `__enter__` returns unless a type is stated."""
    params_text, rest = split_signature(name, sources.doc)
    params = text_signature_params(params_text) if params_text is not None else None
    pybind = sources.overloads[0] if len(sources.overloads) == 1 else None
    returns = None
    if params is None:
        rest = sources.doc or ""
        if method and name in DUNDER_SIGNATURES:
            dunder, returns = DUNDER_SIGNATURES[name]
            params = text_signature_params(dunder) or []
            # pybind11's types by position, its names being arg0, arg1, ...
            if pybind and len(without_self(pybind.params)) == len(params):
                for param, typed in zip(params, without_self(pybind.params)):
                    param.annotation = names.pybind_annotation(typed.annotation)
        elif pybind and not takes_anything(pybind):
            params = pybind_params(without_self(pybind.params) if method and not static else pybind.params, names)
        else:
            params = [Param("args", star="*"), Param("kwargs", star="**")]
    elif method and not static:
        params = without_self(params)
    fixed = {p: t for (n, p), t in DUNDER_PARAMETER_TYPES.items() if n == name}
    params = typed_params(params, rest, pybind, names, fixed)
    stated = names.docstring_annotation(documented_return_type(rest))
    bound = names.pybind_annotation(pybind.returns) if pybind and untyped(stated) else None
    returns = names.refined(stated, bound) or returns or bound
    if name == "__enter__" and owner and not returns:
        returns = owner
    return def_lines(name, params, returns or names.any(), rest, indent, method, static)


def record_lines(record: dict, sources: Sources, names: Names) -> list[str]:
    params = [Param(name, default=default) for name, default in record["arguments"]]
    _, rest = split_signature(record["name"], record["doc"])
    pybind = sources.overloads[0] if len(sources.overloads) == 1 else None
    params = typed_params(params, rest, pybind, names)
    returns = names.annotation(record["returns"], strict=False)
    return def_lines(record["name"], params, returns or names.any(), rest, "", False, False)


def property_lines(name: str, value, names: Names, bound: str | None = None) -> list[str]:
    """`bound`: the attribute's type as the binding states it (the class's
    `__annotations__`, or pybind11's text)."""
    doc = value.__doc__ or ""
    head, sep, rest = doc.partition(":")
    stated = names.docstring_annotation(head) if sep and "\n" not in head else None
    if stated:
        doc = rest.strip()
    typed = names.pybind_annotation(bound) if bound and untyped(stated) else None
    annotation = names.refined(stated, typed) or typed or names.any()
    lines = ["    @property", f"    def {name}(self) -> {annotation}:"]
    lines += docstring(doc, "        ")
    lines.append("        ...")
    # Attributes of drafts (C getset descriptors) are always assignable, a stored array
    # from any array-like (checkers that read a setter's own type see that).
    if isinstance(value, types.GetSetDescriptorType):
        lines += [f"    @{name}.setter", f"    def {name}(self, value: {argument_form(annotation)}) -> None: ..."]
    elif value.fset is not None:
        lines += [f"    @{name}.setter", f"    def {name}(self, value: {annotation}) -> None: ..."]
    return lines
