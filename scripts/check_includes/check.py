"""Finds includes of a folder's headers from sources that do not depend on that folder.

A source may include the headers of its own target and of every target its target
reaches: its direct dependencies and, through them, their PUBLIC dependencies. A public
header (a folder's include/) may include only what its library reaches through PUBLIC
dependencies, since its users compile it with that.
"""

import re
from dataclasses import dataclass
from pathlib import Path

from .build_graph import BuildGraph

_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([A-Za-z0-9_]+)/([^>"]+)[>"]', re.M)
_SOURCES = (".cpp", ".hpp", ".h", ".inl", ".cc")


@dataclass
class Finding:
    path: str
    line: int
    include: str
    owner_folder: str
    owner_layer: str
    folder: str
    layer: str
    public_header: bool

    def message(self):
        reach = "through a PUBLIC dependency" if self.public_header else "directly or through a PUBLIC dependency"
        return (f"{self.path}:{self.line}: includes <{self.include}> of {self.owner_folder} ({self.owner_layer}), "
                f"which {self.folder} ({self.layer}) does not depend on {reach}")


def _allowed(graph: BuildGraph, folder, relative: Path):
    top = relative.parts[0] if relative.parts else ""
    if folder.library and top == "include":
        return graph.reach(folder.library), True
    if folder.library and top == "src":
        return graph.visible_to([folder.library]), False
    if top == "src":
        return graph.visible_to([t for t in folder.targets if not graph.targets[t].is_test]), False
    return graph.visible_to(folder.targets), False


def check(root: Path, graph: BuildGraph):
    findings = []
    for folder in graph.folders.values():
        base = root / folder.path
        nested = [other for other in graph.folders if other != folder.path and other.startswith(folder.path + "/")]
        for source in sorted(base.rglob("*")):
            if source.suffix not in _SOURCES or not source.is_file():
                continue
            relative = source.relative_to(base)
            if any(str(source.relative_to(root)).startswith(n + "/") for n in nested):
                continue
            allowed, public_header = _allowed(graph, folder, relative)
            text = source.read_text(errors="replace")
            for match in _INCLUDE.finditer(text):
                owner = graph.prefix_owner.get(match.group(1))
                if owner is None or owner in allowed:
                    continue
                owner_folder = graph.folders[graph.targets[owner].folder]
                findings.append(Finding(str(source.relative_to(root)), text.count("\n", 0, match.start()) + 1,
                                        f"{match.group(1)}/{match.group(2)}", owner_folder.path, owner_folder.layer,
                                        folder.path, folder.layer, public_header))
    return findings
