"""Type texts of docstrings and of pybind11 made annotations that a stub can name."""

import ast
import re
import sys
import types

import numpy

# Names of the typing module that the docstrings and pybind11 use.
TYPING_NAMES = {"Any", "Callable", "Dict", "Iterable", "Iterator", "List", "Mapping", "Optional", "Sequence", "Set",
                "Tuple", "Union"}
# How many type arguments a generic takes, for the ones written without: `list` is list[Any].
GENERIC_ARITY = {"list": 1, "set": 1, "frozenset": 1, "dict": 2, "tuple": -1, "type": 1, "List": 1, "Set": 1,
                 "Dict": 2, "Tuple": -1, "Sequence": 1, "Iterable": 1, "Iterator": 1, "Mapping": 2, "Callable": -2,
                 "os.PathLike": 1}
BUILTIN_TYPES = {"int", "float", "str", "bool", "bytes", "bytearray", "complex", "object", "list", "dict", "tuple",
                 "set", "frozenset", "type", "slice", "memoryview", "BaseException"}
ARRAY_NAMES = {"ndarray", "numpy.ndarray", "np.ndarray", "NDArray", "numpy.typing.NDArray"}
# Element types of arrays as the docstrings write them.
ARRAY_ELEMENTS = {"float": "numpy.floating[Any]", "int": "numpy.integer[Any]", "bool": "numpy.bool_"}
# Generics whose Any is an argument left open on purpose: a float array of either
# precision, a path-like of str or bytes.
OPEN_GENERICS = re.compile(r"numpy\.floating\[Any\]|numpy\.integer\[Any\]|os\.PathLike\[Any\]")
# Types pybind11 writes for an argument the binding converts itself, or a result it
# does not type.
PYBIND_ANY = {"handle", "object"}


def untyped(annotation: str | None) -> bool:
    """Whether an annotation is missing or says Any for a part (other than an open generic's)."""
    return annotation is None or "Any" in OPEN_GENERICS.sub("", annotation)


class Unknown(Exception):
    """A type text names what no stub can name."""


def dotted(node: ast.expr) -> str | None:
    if isinstance(node, ast.Name):
        return node.id
    if isinstance(node, ast.Attribute):
        base = dotted(node.value)
        return None if base is None else f"{base}.{node.attr}"
    return None


class Names:
    """What the stub of one module can name, and the imports that the names it used need."""

    def __init__(self, module: types.ModuleType, classes: dict[str, list[str]]):
        """`classes` maps each module's name to the names of the classes its stub defines."""
        self.module = module.__name__
        self.classes = classes
        self.imports: set[str] = set()
        self.typing: set[str] = set()
        # The names a class body defines while its members are written: they hide
        # module-level names of the same spelling.
        self.hidden: set[str] = set()

    def header(self) -> list[str]:
        """The imports: the standard library's, NumPy's, then tarvensim's."""
        groups: list[list[str]] = [[], [], []]
        for name in sorted(self.imports):
            groups[name.startswith("numpy") + 2 * name.startswith("tarvensim")].append(f"import {name}")
        if self.typing:
            groups[0].append(f"from typing import {', '.join(sorted(self.typing))}")
        return [line for group in groups if group for line in group + [""]]

    def any(self) -> str:
        self.typing.add("Any")
        return "Any"

    # -- classes ---------------------------------------------------------------------
    def class_reference(self, owner: str, name: str) -> str:
        """How this stub names class `name` of module `owner`."""
        if owner == self.module and name not in self.hidden:
            return name
        if owner == "tarvensim" and self.module == "tarvensim":
            raise Unknown(name)  # hidden by a member; the package cannot name itself
        self.imports.add(owner)
        return f"{owner}.{name}"

    def find_class(self, name: str) -> str | None:
        """The module whose stub defines class `name`: this one, then the enclosing ones, then any."""
        parts = self.module.split(".")
        search = [".".join(parts[:n]) for n in range(len(parts), 0, -1)] + list(self.classes)
        return next((m for m in search if name in self.classes.get(m, ())), None)

    # -- annotations -----------------------------------------------------------------
    def annotation(self, text: str | None, strict: bool) -> str | None:
        """The annotation a type text stands for, or None when it is no type this stub can
        name. `strict` (docstring texts) refuses any unknown part; otherwise (pybind11's
        texts) an unknown part becomes Any."""
        if not text:
            return None
        imports, typing_names = set(self.imports), set(self.typing)
        try:
            return ast.unparse(self.convert(ast.parse(text.strip(), mode="eval").body, strict))
        except (SyntaxError, Unknown):
            # A text refused imports nothing.
            self.imports, self.typing = imports, typing_names
            return None if strict else self.any()

    def docstring_annotation(self, text: str | None) -> str | None:
        """A docstring's type text: "float or ndarray", "str, optional"."""
        if not text:
            return None
        stated = text.strip()
        optional = stated.endswith(", optional")
        out = self.annotation(stated.removesuffix(", optional").replace(" or ", " | "), strict=True)
        if out is None:
            # The stub falls back to pybind11's type or Any; the docstring should say what it means in Python.
            print(f"generate-stubs: {self.module}: a docstring's type {stated!r} names no Python type",
                  file=sys.stderr)
        if out and optional and not re.search(r"\bNone\b|\bOptional\b", out):
            self.typing.add("Optional")
            out = f"Optional[{out}]"
        return out

    @staticmethod
    def refined(stated: str | None, bound: str | None) -> str | None:
        """A docstring's annotation, or the binding's where the docstring leaves a part
        unknown ("dict", "numpy.ndarray": Any) that the binding's type names."""
        if stated and bound and untyped(stated) and not untyped(bound):
            return bound
        return stated

    def pybind_annotation(self, text: str | None) -> str | None:
        """pybind11's type text, or None when it says nothing (an argument the binding converts)."""
        if not text or text.strip() in PYBIND_ANY:
            return None
        return self.annotation(text, strict=False)

    def convert(self, node: ast.expr, strict: bool) -> ast.expr:
        if isinstance(node, ast.Constant) and (node.value is None or node.value is Ellipsis):
            return node
        if isinstance(node, ast.BinOp) and isinstance(node.op, ast.BitOr):
            return ast.BinOp(self.convert(node.left, strict), ast.BitOr(), self.convert(node.right, strict))
        if isinstance(node, ast.Subscript):
            return self.subscript(node, strict)
        if isinstance(node, (ast.List, ast.Tuple)):
            return type(node)([self.convert(e, strict) for e in node.elts], ast.Load())
        name = dotted(node)
        if name is None:
            return self.unknown(name, strict)
        if name in ARRAY_NAMES:
            return self.array(None, strict)
        arity = GENERIC_ARITY.get(name.removeprefix("typing."))
        if arity is not None:
            # A generic written bare takes Any for each argument.
            args = {1: "Any", 2: "Any, Any", -1: "Any, ...", -2: "..., Any"}[arity]
            return self.convert(ast.parse(f"{name}[{args}]", mode="eval").body, strict)
        return self.name(name, strict)

    def unknown(self, text: str | None, strict: bool) -> ast.expr:
        if strict:
            raise Unknown(text)
        return ast.Name(self.any(), ast.Load())

    def subscript(self, node: ast.Subscript, strict: bool) -> ast.expr:
        base = dotted(node.value)
        if base in ARRAY_NAMES:
            return self.array(node.slice, strict)
        if base is None:
            return self.unknown(base, strict)
        return ast.Subscript(self.name(base, strict), self.convert(node.slice, strict), ast.Load())

    def array(self, element: ast.expr | None, strict: bool) -> ast.expr:
        """NDArray of an element type: a NumPy scalar type, or float, int, bool."""
        if isinstance(element, ast.Subscript):  # pybind11's shaped arrays: float32[3, 1]
            element = element.value
        name = dotted(element) if element is not None else None
        if name is None:
            scalar = "Any"
        elif name.removeprefix("numpy.") in ARRAY_ELEMENTS:
            scalar = ARRAY_ELEMENTS[name.removeprefix("numpy.")]
        elif isinstance(getattr(numpy, name.removeprefix("numpy."), None), type):
            scalar = f"numpy.{name.removeprefix('numpy.')}"
        elif strict:
            raise Unknown(name)
        else:
            scalar = "Any"
        self.imports |= {"numpy", "numpy.typing"}
        if "Any" in scalar:
            self.typing.add("Any")
        return ast.parse(f"numpy.typing.NDArray[{scalar}]", mode="eval").body

    def name(self, name: str, strict: bool) -> ast.expr:
        """A plain or dotted name: a builtin, a typing name, a NumPy scalar type or ArrayLike,
        a class of tarvensim, a Python library type."""
        head, _, rest = name.partition(".")
        if name in BUILTIN_TYPES:
            if name in self.hidden:
                self.imports.add("builtins")
                name = f"builtins.{name}"
            return ast.parse(name, mode="eval").body
        if name.removeprefix("typing.") in TYPING_NAMES:
            self.typing.add(name.removeprefix("typing."))
            return ast.Name(name.removeprefix("typing."), ast.Load())
        if head in ("numpy", "np") and rest and isinstance(getattr(numpy, rest, None), type):
            self.imports.add("numpy")
            return ast.parse(f"numpy.{rest}", mode="eval").body
        if name in ("ArrayLike", "numpy.typing.ArrayLike"):  # what NumPy converts: lists, scalars, arrays
            self.imports.add("numpy.typing")
            return ast.parse("numpy.typing.ArrayLike", mode="eval").body
        if name in ("pathlib.Path", "os.PathLike", "types.TracebackType"):
            self.imports.add(head)
            return ast.parse(name, mode="eval").body
        owner, _, cls = name.rpartition(".")
        if owner.startswith("tarvensim") and cls in self.classes.get(owner, ()):
            return ast.parse(self.class_reference(owner, cls), mode="eval").body
        if not owner:
            found = self.find_class(name)
            if found is not None:
                return ast.parse(self.class_reference(found, name), mode="eval").body
        return self.unknown(name, strict)
