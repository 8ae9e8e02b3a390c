"""The folders of the build, their layers, targets, link dependencies and header prefixes.

Read from the CMakeLists.txt files: the top file's `add_subdirectory` calls, grouped by the
comment above them (the layer, ranked by its place in the file), and in each folder the
`tarven_library` call and the `add_library`, `add_executable`, `pybind11_add_module`,
`target_link_libraries` and `target_include_directories` calls. A folder's headers are
`include/<prefix>/...`; a testing library's are `testing/include/<prefix>/...`. Every name
a folder links is kept with the list and the line that name it.
"""

import re
from dataclasses import dataclass, field
from pathlib import Path

from .cmake_calls import calls

_SCOPES = {"PUBLIC", "PRIVATE", "INTERFACE"}
# Keywords of the `tarven_library` helper, and what each list means for the library.
_LIBRARY_LISTS = {"DEPS": "private", "PUBLIC": "public", "TEST_DEPS": "test", "GPU_TEST_DEPS": "test",
                  "EXCLUDE": None}


@dataclass
class Target:
    name: str
    folder: str
    public: set = field(default_factory=set)
    private: set = field(default_factory=set)
    prefixes: set = field(default_factory=set)
    is_test: bool = False


@dataclass
class Link:
    """A name one of the folder's targets links, as written: the list it is in (`DEPS`,
    `TEST_DEPS`, ..., or the `target_link_libraries` call of a target) and its line."""
    name: str
    where: str
    line: int


@dataclass
class Folder:
    path: str
    layer: str
    rank: int = 0
    library: str = ""
    targets: list = field(default_factory=list)
    links: list = field(default_factory=list)


@dataclass
class BuildGraph:
    folders: dict = field(default_factory=dict)
    targets: dict = field(default_factory=dict)
    prefix_owner: dict = field(default_factory=dict)

    def reach(self, name, seen=None):
        """A target and everything its users see through it: itself and, transitively,
        its PUBLIC (and INTERFACE) dependencies."""
        seen = set() if seen is None else seen
        if name in seen or name not in self.targets:
            return seen
        seen.add(name)
        for dep in self.targets[name].public:
            self.reach(dep, seen)
        return seen

    def visible_to(self, names):
        """Targets whose headers the sources of the given targets may include: each of
        them, and what each of their direct dependencies reaches."""
        seen = set()
        for name in names:
            target = self.targets[name]
            self.reach(name, seen)
            for dep in target.private:
                self.reach(dep, seen)
        return seen


def _layer_name(comment):
    """The heading of a comment block: its first line, up to a colon."""
    return comment.split(":", 1)[0].strip()


def _layers(root: Path):
    """Folder path -> (layer heading, rank of the layer), in the top file's order."""
    layers, heading, in_comment, ranks = {}, "", False, {}
    for line in (root / "CMakeLists.txt").read_text().splitlines():
        stripped = line.strip()
        if stripped.startswith("#"):
            if not in_comment:
                heading = _layer_name(stripped.lstrip("#").strip())
            in_comment = True
            continue
        in_comment = False
        match = re.match(r"add_subdirectory\(\s*([^\s$)]+)", stripped)
        if match:
            ranks.setdefault(heading, len(ranks))
            layers[match.group(1)] = heading, ranks[heading]
    return layers


def _prefixes(directory: Path):
    return {p.name for p in directory.iterdir() if p.is_dir()} if directory.is_dir() else set()


def _add_library_call(graph, folder, call, root):
    name = call.args[0]
    lists, current = {}, None
    for arg, line in zip(call.args[1:], call.arg_lines[1:]):
        if arg in _LIBRARY_LISTS:
            current = arg
            lists.setdefault(arg, [])
        elif arg in ("SPEED", "QUICK_COMPILE", "BATCH_SIZE"):
            current = None
        elif current:
            lists[current].append(arg)
            if current != "EXCLUDE":
                folder.links.append(Link(arg, current, line))
    library = Target(name, folder.path, prefixes=_prefixes(root / folder.path / "include"))
    deps, public = lists.get("DEPS", []), lists.get("PUBLIC", [])
    # A header-only library passes all of its dependencies on.
    header_only = not any((root / folder.path / "src").rglob("*.cpp"))
    library.public.update(deps + public if header_only else public)
    library.private.update(dep for dep in deps if dep not in library.public)
    graph.targets[name] = library
    folder.library = name
    folder.targets.append(name)
    # The folder's test executables link the library, its dependencies and their own.
    tests = Target(name + "_tests", folder.path, is_test=True)
    tests.private.update([name, "tarven-testing"] + deps + lists.get("TEST_DEPS", []) + lists.get("GPU_TEST_DEPS", []))
    graph.targets[tests.name] = tests
    folder.targets.append(tests.name)


def _read_folder(graph, folder, root):
    path = root / folder.path / "CMakeLists.txt"
    for call in calls(path):
        if not call.args:
            continue
        if call.name == "tarven_library":
            _add_library_call(graph, folder, call, root)
        elif call.name in ("add_library", "add_executable", "pybind11_add_module"):
            name = call.args[0]
            if name not in graph.targets and "$" not in name:
                graph.targets[name] = Target(name, folder.path, is_test="test" in name or "probe" in name)
                folder.targets.append(name)
        elif call.name == "tarven_fuzz_target" and "DEPS" in call.args:
            fuzz = Target("fuzz_" + call.args[0], folder.path, is_test=True)
            deps, start = [], call.args.index("DEPS") + 1
            for arg, line in zip(call.args[start:], call.arg_lines[start:]):
                if arg in ("SOURCE", "DEFINE"):
                    break
                deps.append(arg)
                folder.links.append(Link(arg, "DEPS", line))
            fuzz.private.update(["tarven-fuzz-entry"] + deps)
            graph.targets[fuzz.name] = fuzz
            folder.targets.append(fuzz.name)
        elif call.name in ("target_link_libraries", "target_include_directories"):
            _read_target_call(graph, folder, call, root)


def _read_target_call(graph, folder, call, root):
    name = call.args[0]
    # Calls on the test executables the helpers make belong to the folder's tests.
    if name not in graph.targets:
        if folder.library and name.startswith(folder.library + "_"):
            name = folder.library + "_tests"
        else:
            return
    target, scope = graph.targets[name], "PUBLIC"
    for arg, line in zip(call.args[1:], call.arg_lines[1:]):
        if arg in _SCOPES:
            scope = arg
        elif call.name == "target_link_libraries":
            (target.private if scope == "PRIVATE" else target.public).add(arg)
            folder.links.append(Link(arg, f"target_link_libraries({call.args[0]})", line))
        else:
            directory = arg.replace("${CMAKE_CURRENT_SOURCE_DIR}", str(root / folder.path))
            directory = directory.replace("${PROJECT_SOURCE_DIR}", str(root))
            # A private include directory only lets the target itself see those headers.
            if directory.endswith("testing/include") and scope != "PRIVATE":
                target.prefixes |= _prefixes(Path(directory))


def read(root: Path) -> BuildGraph:
    graph = BuildGraph()
    for path, (layer, rank) in _layers(root).items():
        if (root / path / "CMakeLists.txt").is_file():
            folder = Folder(path, layer, rank)
            graph.folders[path] = folder
            _read_folder(graph, folder, root)
    for target in graph.targets.values():
        for prefix in target.prefixes:
            graph.prefix_owner[prefix] = target.name
    return graph
