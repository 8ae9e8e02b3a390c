"""The include check on a small tree of its own: three folders in two layers."""

import subprocess
import sys
from pathlib import Path

import pytest

CHECK = Path(__file__).resolve().parent.parent / "check-includes"

TOP = """\
# Runtime support
add_subdirectory(base)

# Engine: what steps a world
add_subdirectory(middle)
add_subdirectory(engine)
"""


def write(path: Path, text: str):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)


@pytest.fixture
def tree(tmp_path):
    """base <- middle (base private) <- engine (middle private)."""
    write(tmp_path / "CMakeLists.txt", TOP)
    write(tmp_path / "base/CMakeLists.txt", "tarven_library(base)\n")
    write(tmp_path / "base/include/base/fault.hpp", "#pragma once\n")
    write(tmp_path / "base/src/fault.cpp", '#include "base/fault.hpp"\n')
    write(tmp_path / "middle/CMakeLists.txt", "tarven_library(middle DEPS base fmt::fmt)\n")
    write(tmp_path / "middle/include/middle/solver.hpp", "#pragma once\n#include <vector>\n")
    write(tmp_path / "middle/src/solver.cpp", '#include "middle/solver.hpp"\n#include "base/fault.hpp"\n')
    write(tmp_path / "engine/CMakeLists.txt", "tarven_library(engine\n  DEPS middle # the solve\n)\n")
    write(tmp_path / "engine/src/step.cpp", '#include "middle/solver.hpp"\n')
    return tmp_path


def run(root):
    return subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)


def test_a_tree_whose_includes_follow_its_dependencies_passes(tree):
    result = run(tree)
    assert result.returncode == 0, result.stdout
    assert result.stdout == ""


@pytest.mark.parametrize("path, include, line, why", [
    # A private dependency of a dependency is not reached.
    ("engine/src/step.cpp", "base/fault.hpp", 2, "directly or through a PUBLIC dependency"),
    # A public header may include only what PUBLIC names.
    ("middle/include/middle/solver.hpp", "base/fault.hpp", 3, "through a PUBLIC dependency"),
    # A lower layer including a higher one.
    ("base/src/fault.cpp", "engine/step.hpp", 2, "directly or through a PUBLIC dependency"),
])
def test_an_include_across_the_dependencies_fails_naming_file_and_include(tree, path, include, line, why):
    write(tree / "engine/include/engine/step.hpp", "#pragma once\n")
    with open(tree / path, "a") as source:
        source.write(f'#include "{include}"\n')
    result = run(tree)
    assert result.returncode == 1
    owner = include.split("/")[0]
    folder = path.split("/")[0]
    assert f"{path}:{line}: includes <{include}> of {owner}" in result.stdout
    assert f"which {folder} (" in result.stdout and why in result.stdout
    assert "1 include(s) cross" in result.stderr


def test_a_public_dependency_passes_its_headers_on(tree):
    write(tree / "middle/CMakeLists.txt", "tarven_library(middle DEPS base PUBLIC base)\n")
    with open(tree / "engine/src/step.cpp", "a") as source:
        source.write('#include "base/fault.hpp"\n')
    with open(tree / "middle/include/middle/solver.hpp", "a") as source:
        source.write('#include "base/fault.hpp"\n')
    result = run(tree)
    assert result.returncode == 0, result.stdout


def test_the_layers_are_named_in_the_finding(tree):
    with open(tree / "base/src/fault.cpp", "a") as source:
        source.write('#include "middle/solver.hpp"\n')
    result = run(tree)
    assert "of middle (Engine), which base (Runtime support) does not depend on" in result.stdout
