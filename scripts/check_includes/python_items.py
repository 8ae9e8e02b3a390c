"""Finds items of a Python sequence kept in a `pybind11::handle`, which owns no reference.

A sequence may make a new object for each item it is asked for (a NumPy array does, as
does any `__getitem__` that builds its result): iterating a `py::sequence`, or
subscribing one, gives a temporary that holds the only reference, so a handle taken
from it points at a freed object once the expression ends. Two forms are refused:
- a range-for whose variable is a handle, over anything but `py::iter(...)` (whose
  iterator holds the current item for the loop's body);
- a handle declared from a subscription, `py::handle item = items[i];`.
The item is kept safely by iterating `py::iter(value)` or by holding a `py::object`.
Comments and literals are not read.
"""

import re
from dataclasses import dataclass
from pathlib import Path

from .macros import code_lines

_SOURCES = (".cpp", ".hpp", ".h", ".inl", ".cc")
_HANDLE = r"(?:py|pybind11)::handle"
_FOR = re.compile(rf"\bfor\s*\(\s*(?:const\s+)?{_HANDLE}\s*&?\s*(\w+)\s*:(?!\s*(?:py|pybind11)::iter\s*\()")
_SUBSCRIPT = re.compile(rf"\b{_HANDLE}\s+(\w+)\s*(?:=\s*|\{{\s*|\(\s*)[^;{{}}()]*\]\s*[}})]?\s*;")


@dataclass
class ItemFinding:
    path: str
    line: int
    name: str
    form: str

    def message(self):
        return (f"{self.path}:{self.line}: keeps '{self.name}', an item of a Python sequence, in a "
                f"pybind11::handle ({self.form}), which owns no reference; iterate py::iter(...) "
                f"or keep a py::object")


def borrowed_items(text):
    """(line, name, form) of each item the text keeps in a handle."""
    if "handle" not in text:
        return []
    code = "\n".join(code_lines(text))
    found = []
    for pattern, form in ((_FOR, "a range-for over a sequence"), (_SUBSCRIPT, "from a subscription")):
        for match in pattern.finditer(code):
            found.append((code.count("\n", 0, match.start()) + 1, match.group(1), form))
    return sorted(found)


def check_python_items(root: Path, folders):
    findings = []
    for folder in sorted(folders):
        for source in sorted((root / folder).rglob("*")):
            if source.suffix not in _SOURCES or not source.is_file():
                continue
            path = source.relative_to(root).as_posix()
            for line, name, form in borrowed_items(source.read_text(errors="replace")):
                findings.append(ItemFinding(path, line, name, form))
    return findings
