"""The .cpp files the build compiles in unity batches, and the target of each.

A target compiles its files in batches when its UNITY_BUILD property is on: every library
and test executable that `tarven_library` makes (cmake/TarvenTargets.cmake), and each
target a folder turns it on for with `set_target_properties`. Of such a target's files,
these compile alone: those with SKIP_UNITY_BUILD_INCLUSION (the helper sets it on the files
cmake/unity-alone.txt lists), those with compile options, definitions, flags or include
directories of their own (CMake leaves them out of a batch), and, under UNITY_BUILD_MODE
GROUP, those without a UNITY_GROUP.

Each folder's CMakeLists.txt is read in the default configuration: the top file's options
at their defaults, `if` blocks entered as their conditions say (a `TARGET` test holds),
function bodies skipped, and the variables that `set`, `file(GLOB...)`, `list` and
`get_target_property` make followed into the targets' source lists.
"""

import re
from dataclasses import dataclass, field
from pathlib import Path

from .cmake_calls import calls

_FALSE = {"", "0", "OFF", "NO", "FALSE", "N", "IGNORE", "NOTFOUND"}
_TRUE = {"1", "ON", "YES", "TRUE", "Y"}
_TARGET_KINDS = {"STATIC", "SHARED", "MODULE", "OBJECT", "INTERFACE", "EXCLUDE_FROM_ALL", "NO_EXTRAS", "THIN_LTO",
                 "WIN32", "MACOSX_BUNDLE", "IMPORTED", "GLOBAL", "ALIAS", "WITHOUT_SOABI", "OPT_SIZE"}
_SCOPES = {"PRIVATE", "PUBLIC", "INTERFACE"}
# Source properties that keep a file out of its target's batches.
_ALONE_PROPERTIES = {"SKIP_UNITY_BUILD_INCLUSION"}
_OWN_COMPILE_PROPERTIES = {"COMPILE_OPTIONS", "COMPILE_DEFINITIONS", "COMPILE_FLAGS", "INCLUDE_DIRECTORIES"}
_CXX = {".cpp", ".cc", ".cxx"}


@dataclass
class _Target:
    name: str
    sources: list = field(default_factory=list)
    unity: bool = False
    group_mode: bool = False
    # Made by tarven_library: cmake/unity-alone.txt applies.
    helper: bool = False
    # Files given UNITY_GROUP, and files kept out of the target's batches.
    grouped: set = field(default_factory=set)
    alone: set = field(default_factory=set)


def _truth(value):
    upper = value.upper()
    return not (upper in _FALSE or upper.endswith("-NOTFOUND"))


class _Folder:
    """The state of one folder's CMakeLists.txt as it is read: variables and targets."""

    def __init__(self, root: Path, path: str, options: dict, alone: set):
        self.base = root / path
        self.vars = dict(options)
        self.vars.update({"CMAKE_CURRENT_SOURCE_DIR": [str(self.base)], "PROJECT_SOURCE_DIR": [str(root)],
                          "CMAKE_SOURCE_DIR": [str(root)], "CMAKE_CURRENT_LIST_DIR": [str(self.base)]})
        self.targets = {}
        self.unity_alone = alone

    def expand(self, args):
        """The arguments with their ${VAR} references replaced, lists split at ';'."""
        out = []
        for arg in args:
            text = re.sub(r"\$\{(\w+)\}", lambda m: ";".join(self.vars.get(m.group(1), [])), arg)
            out.extend(part for part in text.split(";") if part)
        return out

    def file(self, text):
        path = Path(text)
        return path if path.is_absolute() else self.base / path

    def value(self, word):
        return ";".join(self.vars[word]) if word in self.vars else word

    def condition(self, args):
        """CMake's if(): OR of ANDs of possibly negated terms; a term is a constant, a
        variable, `TARGET <name>`, `DEFINED <var>` or a comparison of two words."""
        args = self.expand(args)
        return any(all(self._term(term) for term in _split(part, "AND")) for part in _split(args, "OR"))

    def _term(self, words):
        negated = False
        while words and words[0] == "NOT":
            negated, words = not negated, words[1:]
        if not words:
            result = False
        elif words[0] == "TARGET":
            result = True
        elif words[0] == "DEFINED":
            result = len(words) > 1 and words[1] in self.vars
        elif len(words) == 3 and words[1] == "STREQUAL":
            result = self.value(words[0]) == self.value(words[2])
        elif len(words) == 3 and words[1] == "MATCHES":
            result = re.search(words[2], self.value(words[0])) is not None
        elif len(words) == 3 and words[1] == "IN_LIST":
            result = self.value(words[0]) in self.vars.get(words[2], [])
        elif words[0].upper() in _TRUE or words[0].upper() in _FALSE:
            result = _truth(words[0])
        else:
            result = words[0] in self.vars and _truth(self.value(words[0]))
        return result != negated

    def glob(self, args, recursive):
        """file(GLOB[_RECURSE] ...)'s matches: in a recursive glob `*` crosses folders."""
        found = []
        for pattern in args:
            if pattern in ("CONFIGURE_DEPENDS", "LIST_DIRECTORIES", "true", "false"):
                continue
            path = self.file(pattern)
            parts = path.parts
            fixed = next((i for i, part in enumerate(parts) if any(c in part for c in "*?[")), len(parts))
            base, rest = Path(*parts[:fixed]), "/".join(parts[fixed:])
            if not base.is_dir():
                continue
            if recursive:
                regex = re.compile(re.escape(rest).replace(r"\*", ".*").replace(r"\?", "."))
                found += [p for p in base.rglob("*") if p.is_file() and regex.fullmatch(p.relative_to(base).as_posix())]
            else:
                found += [p for p in base.glob(rest) if p.is_file()]
        return sorted(str(p) for p in found)

    def library(self, args):
        """The targets of `tarven_library` and what cmake/TarvenTargets.cmake gives them."""
        name, excluded, keyword = args[0], [], None
        for arg in args[1:]:
            if arg in ("DEPS", "PUBLIC", "TEST_DEPS", "GPU_TEST_DEPS", "EXCLUDE", "SPEED", "QUICK_COMPILE",
                       "BATCH_SIZE"):
                keyword = arg
            elif keyword == "EXCLUDE":
                excluded.append(str(self.base / "src" / arg) + "/")
        sources = [s for s in self.glob(["src/*.cpp"], True) if not s.startswith(tuple(excluded))]
        # tests/gpu/ and tests/window/ make executables of their own.
        tests = [s for s in self.glob(["tests/*_test.cpp"], True)
                 if Path(s).relative_to(self.base).parts[1] not in ("gpu", "window")]
        made = {name: sources}
        if tests:
            made[name + "_tests"] = tests + self.glob(["tests/support/*.cpp"], False)
        if _truth(self.value("TARVEN_RENDER")):
            for kind in ("gpu", "window"):
                kind_tests = self.glob([f"tests/{kind}/*_test.cpp"], False)
                if kind_tests:
                    made[f"{name}_{kind}_tests"] = kind_tests + self.glob([f"tests/{kind}/support/*.cpp"], False)
        for target_name, files in made.items():
            target = _Target(target_name, files, unity=bool(files), helper=True)
            target.alone = {f for f in files if f in self.unity_alone}
            self.targets[target_name] = target

    def target_properties(self, args):
        at = args.index("PROPERTIES") if "PROPERTIES" in args else len(args)
        pairs = {key: ";".join(self.expand([value])) for key, value in zip(args[at + 1::2], args[at + 2::2])}
        for name in self.expand(args[:at]):
            target = self.targets.get(name)
            if target is None:
                continue
            if "UNITY_BUILD" in pairs:
                target.unity = _truth(pairs["UNITY_BUILD"])
            if "UNITY_BUILD_MODE" in pairs:
                target.group_mode = pairs["UNITY_BUILD_MODE"] == "GROUP"
            if "SOURCES" in pairs:
                target.sources = [str(self.file(s)) for s in pairs["SOURCES"].split(";") if s]

    def source_properties(self, args):
        """set_source_files_properties: a file's batch group, or what keeps it alone."""
        at = args.index("PROPERTIES") if "PROPERTIES" in args else len(args)
        files, owners = self.expand(args[:at]), list(self.targets)
        if "TARGET_DIRECTORY" in files:
            split = files.index("TARGET_DIRECTORY")
            files, owners = files[:split], files[split + 1:]
        files = {str(self.file(f)) for f in files}
        pairs = {key: ";".join(self.expand([value])) for key, value in zip(args[at + 1::2], args[at + 2::2])}
        alone = bool(pairs.keys() & _OWN_COMPILE_PROPERTIES) or any(
            _truth(pairs[key]) for key in pairs.keys() & _ALONE_PROPERTIES)
        for name in owners:
            target = self.targets.get(name)
            if target is None:
                continue
            if "UNITY_GROUP" in pairs:
                target.grouped |= files
            if alone:
                target.alone |= files

    def call(self, name, args):
        if name == "set" and args:
            values = self.expand(args[1:])
            for stop in ("CACHE", "PARENT_SCOPE"):
                values = values[:values.index(stop)] if stop in values else values
            self.vars[args[0]] = values
        elif name == "file" and len(args) > 1 and args[0] in ("GLOB", "GLOB_RECURSE"):
            self.vars[args[1]] = self.glob(self.expand(args[2:]), args[0] == "GLOB_RECURSE")
        elif name == "list" and len(args) > 1:
            self.list(args[0], args[1], self.expand(args[2:]))
        elif name == "get_target_property" and len(args) == 3 and args[1] in self.targets and args[2] == "SOURCES":
            self.vars[args[0]] = list(self.targets[args[1]].sources)
        elif name == "tarven_library" and args:
            self.library(self.expand(args))
        elif name in ("add_library", "add_executable", "pybind11_add_module") and args:
            args = self.expand(args)
            files = [str(self.file(a)) for a in args[1:] if a not in _TARGET_KINDS]
            self.targets.setdefault(args[0], _Target(args[0], files))
        elif name == "target_sources" and args and args[0] in self.targets:
            files = [str(self.file(a)) for a in self.expand(args[1:]) if a not in _SCOPES]
            target = self.targets[args[0]]
            target.sources += files
            if target.helper:
                target.alone |= {f for f in files if f in self.unity_alone}
        elif name == "set_target_properties":
            self.target_properties(args)
        elif name == "set_source_files_properties":
            self.source_properties(args)

    def list(self, operation, var, args):
        values = self.vars.get(var, [])
        if operation == "APPEND":
            self.vars[var] = values + args
        elif operation == "REMOVE_ITEM":
            self.vars[var] = [v for v in values if v not in args]
        elif operation == "FILTER" and len(args) == 3 and args[1] == "REGEX":
            keep = args[0] == "INCLUDE"
            self.vars[var] = [v for v in values if (re.search(args[2], v) is not None) == keep]


def _split(words, keyword):
    parts, current = [], []
    for word in words:
        if word == keyword:
            parts.append(current)
            current = []
        else:
            current.append(word)
    return parts + [current]


def _options(root: Path):
    """The top file's options at their defaults."""
    options = {}
    for call in calls(root / "CMakeLists.txt"):
        if call.name == "option" and call.args:
            default = call.args[2] if len(call.args) > 2 else "OFF"
            options[call.args[0]] = [default]
    return options


def _unity_alone(root: Path):
    listed = root / "cmake" / "unity-alone.txt"
    if not listed.is_file():
        return set()
    return {str(root / line.strip()) for line in listed.read_text().splitlines()
            if line.strip() and not line.startswith("#")}


def _read(folder: _Folder, path: Path):
    """Runs the calls of a CMakeLists.txt that the default configuration runs."""
    active, depth_skipped = [True], 0
    # Each open if(): whether some branch has been taken.
    taken = []
    for call in calls(path):
        name, args = call.name, call.args
        if depth_skipped:
            depth_skipped += {"function": 1, "macro": 1, "endfunction": -1, "endmacro": -1}.get(name, 0)
            continue
        if name in ("function", "macro"):
            depth_skipped = 1
        elif name == "if":
            holds = active[-1] and folder.condition(args)
            active.append(holds)
            taken.append(holds)
        elif name == "elseif" and taken:
            holds = active[-2] and not taken[-1] and folder.condition(args)
            active[-1] = holds
            taken[-1] = taken[-1] or holds
        elif name == "else" and taken:
            active[-1] = active[-2] and not taken[-1]
        elif name == "endif" and taken:
            active.pop()
            taken.pop()
        elif active[-1]:
            folder.call(name, args)


def batched_sources(root: Path, folders):
    """Path of each batched .cpp file (relative to root) -> the target that batches it."""
    root = root.resolve()
    options, alone = _options(root), _unity_alone(root)
    batched = {}
    for path in folders:
        folder = _Folder(root, path, options, alone)
        _read(folder, root / path / "CMakeLists.txt")
        for target in folder.targets.values():
            if not target.unity:
                continue
            for source in target.sources:
                if Path(source).suffix not in _CXX or source in target.alone:
                    continue
                if target.group_mode and source not in target.grouped:
                    continue
                batched.setdefault(Path(source).relative_to(root).as_posix(), target.name)
    return batched
