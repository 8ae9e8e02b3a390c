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


def test_a_private_include_directory_does_not_take_the_testing_headers_from_their_library(tree):
    write(tree / "base/CMakeLists.txt", """tarven_library(base)
add_library(base-testing STATIC testing/src/support.cpp)
target_include_directories(base-testing PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/testing/include)
add_library(base-held OBJECT testing/src/held.cpp)
target_include_directories(base-held PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/testing/include)
""")
    write(tree / "base/testing/include/base_testing/support.hpp", "#pragma once\n")
    write(tree / "base/testing/src/support.cpp", '#include "base_testing/support.hpp"\n')
    write(tree / "base/testing/src/held.cpp", '#include "base_testing/support.hpp"\n')
    write(tree / "engine/CMakeLists.txt", "tarven_library(engine DEPS middle TEST_DEPS base-testing)\n")
    write(tree / "engine/tests/step_test.cpp", '#include "base_testing/support.hpp"\n')
    result = run(tree)
    assert result.returncode == 0, result.stdout


def test_the_layers_are_named_in_the_finding(tree):
    with open(tree / "base/src/fault.cpp", "a") as source:
        source.write('#include "middle/solver.hpp"\n')
    result = run(tree)
    assert "of middle (Engine), which base (Runtime support) does not depend on" in result.stdout


REPO = CHECK.parent.parent


@pytest.fixture
def repo_layout(tmp_path):
    """The checkout's build files and folder shapes (its CMakeLists.txt files, the header
    prefixes under include/ and testing/include/, a source where a folder has sources),
    without its sources."""
    listed = subprocess.run(["git", "-C", str(REPO), "ls-files", "*CMakeLists.txt"], capture_output=True,
                            text=True, check=True).stdout.split()
    for name in listed:
        folder = (REPO / name).parent
        copy = tmp_path / folder.relative_to(REPO)
        write(copy / "CMakeLists.txt", (REPO / name).read_text())
        for include in ("include", "testing/include"):
            if (folder / include).is_dir():
                for prefix in (folder / include).iterdir():
                    if prefix.is_dir():
                        (copy / include / prefix.name).mkdir(parents=True, exist_ok=True)
        if any((folder / "src").rglob("*.cpp")):
            write(copy / "src/library.cpp", "")
    return tmp_path


def test_a_source_of_the_checkout_that_includes_a_higher_layer_fails(repo_layout):
    assert run(repo_layout).returncode == 0
    write(repo_layout / "tarven-utils/src/probe.cpp", '#include <vector>\n#include "tarvenapp/app/app_settings.hpp"\n')
    result = run(repo_layout)
    assert result.returncode == 1
    assert ("tarven-utils/src/probe.cpp:2: includes <tarvenapp/app/app_settings.hpp> of tarvenapp (Viewer stack, "
            "drawing), which tarven-utils (Runtime support) does not depend on") in result.stdout


def test_the_render_clients_public_headers_reach_the_simulators_lidar_clouds(repo_layout):
    header = repo_layout / "tarven-render/include/tarven_render/transform/pending_sync_data.hpp"
    write(header, '#pragma once\n#include "tarvensim/lidar/lidar_cloud.hpp"\n')
    assert run(repo_layout).returncode == 0, run(repo_layout).stdout
