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


# The layer check: a folder names only folders of its own layer group or an earlier one.

GEOMETRY = """\
# Collision shapes and narrow phase: the shape sets
add_subdirectory(collision/phys-collision)

# Collision geometry cooking: octrees
add_subdirectory(morton-octree)
"""


def geometry_tree(root, top):
    write(root / "CMakeLists.txt", top)
    write(root / "morton-octree/CMakeLists.txt", "tarven_library(morton-octree DEPS Eigen3::Eigen)\n")
    write(root / "morton-octree/src/octree.cpp", "")
    write(root / "collision/phys-collision/CMakeLists.txt",
          "tarven_library(phys-collision SPEED\n  DEPS Eigen3::Eigen morton-octree\n  PUBLIC morton-octree)\n")
    write(root / "collision/phys-collision/src/sdf.cpp", "")
    return root


def test_a_folder_naming_a_folder_of_a_later_group_fails_naming_both(tmp_path):
    result = run(geometry_tree(tmp_path, GEOMETRY))
    assert result.returncode == 1
    lines = result.stdout.splitlines()
    assert lines == [
        f"collision/phys-collision/CMakeLists.txt:{line}: collision/phys-collision (Collision shapes and narrow "
        f"phase) names morton-octree (Collision geometry cooking) in {where}, a later layer"
        for line, where in ((2, "DEPS"), (3, "PUBLIC"))]
    assert "2 dependence(s) on a later layer" in result.stderr


def test_a_folder_placed_in_an_earlier_group_passes(tmp_path):
    top = "# Math and geometry\nadd_subdirectory(morton-octree)\n\n" + GEOMETRY.replace(
        "add_subdirectory(morton-octree)\n", "")
    result = run(geometry_tree(tmp_path, top))
    assert result.returncode == 0, result.stdout


ENGINE_AND_VIEWER = """\
# Dynamics core
add_subdirectory(engine)

# Viewer stack, drawing: the folders that draw
if(TARVEN_RENDER)
  add_subdirectory(viewer)
endif()

# Python module: it may name every folder above
add_subdirectory(python)
"""


@pytest.fixture
def engine_tree(tmp_path):
    write(tmp_path / "CMakeLists.txt", ENGINE_AND_VIEWER)
    write(tmp_path / "viewer/CMakeLists.txt", """tarven_library(viewer DEPS engine)
add_library(viewer-testing INTERFACE)
target_link_libraries(viewer-testing INTERFACE viewer)
""")
    write(tmp_path / "python/CMakeLists.txt",
          "pybind11_add_module(tarvensim NO_EXTRAS src/module.cpp)\n"
          "target_link_libraries(tarvensim PRIVATE viewer engine)\n")
    return tmp_path


@pytest.mark.parametrize("call, line, name, where", [
    ("tarven_library(engine DEPS fmt::fmt viewer)", 1, "viewer", "DEPS"),
    ("tarven_library(engine\n  DEPS fmt::fmt\n  TEST_DEPS viewer)", 3, "viewer", "TEST_DEPS"),
    # A testing library is its folder's.
    ("tarven_library(engine GPU_TEST_DEPS viewer-testing)", 1, "viewer-testing of viewer", "GPU_TEST_DEPS"),
    ("tarven_library(engine)\ntarget_link_libraries(engine_tests PRIVATE viewer)", 2, "viewer",
     "target_link_libraries(engine_tests)"),
])
def test_an_engine_folder_naming_the_viewer_stack_fails(engine_tree, call, line, name, where):
    write(engine_tree / "engine/CMakeLists.txt", call + "\n")
    result = run(engine_tree)
    assert result.returncode == 1
    assert result.stdout == (f"engine/CMakeLists.txt:{line}: engine (Dynamics core) names {name} "
                             f"(Viewer stack, drawing) in {where}, a later layer\n")


def test_packages_and_the_folders_own_testing_library_are_no_later_folders(engine_tree):
    write(engine_tree / "engine/CMakeLists.txt", """tarven_library(engine DEPS Eigen3::Eigen TBB::tbb
               TEST_DEPS engine-testing GTest::gmock)
add_library(engine-testing INTERFACE)
""")
    result = run(engine_tree)
    assert result.returncode == 0, result.stdout


def assert_finding(result, finding, summary):
    """No finding and exit 0 when `finding` is None; else exit 1, the report starting with
    `finding` and the summary line naming one."""
    if finding is None:
        assert result.returncode == 0, result.stdout
    else:
        assert result.returncode == 1
        assert result.stdout.startswith(finding), result.stdout
        assert summary in result.stderr


# The macro check: a batched .cpp file undefines what it defines.

@pytest.mark.parametrize("path, text, finding", [
    ("middle/src/wide.cpp", "#define WIDE_LAMBDA inline\nint f();\n", "middle/src/wide.cpp:1: defines the macro "
     "WIDE_LAMBDA and does not undefine it; middle compiles the file in a unity batch"),
    ("middle/tests/read_test.cpp", "#include <x>\n  #  define TRY_READ(x) x\n", "middle/tests/read_test.cpp:2: "
     "defines the macro TRY_READ and does not undefine it; middle_tests compiles the file in a unity batch"),
    # Defined again after its #undef.
    ("middle/src/wide.cpp", "#define A 1\n#undef A\n#define A 2\n", "middle/src/wide.cpp:3: defines the macro A"),
    ("middle/src/wide.cpp", "#define WIDE_LAMBDA inline\nint f();\n#undef WIDE_LAMBDA\n", None),
    # Comments and strings hold no directives; a header is no batched file.
    ("middle/src/wide.cpp", '/* \n#define A */\nconst char* s = R"(\n#define B\n)";\n', None),
    ("middle/include/middle/guard.hpp", "#ifndef GUARD\n#define GUARD\n#endif\n", None),
])
def test_a_batched_file_leaving_a_macro_defined_fails(tree, path, text, finding):
    write(tree / path, text)
    assert_finding(run(tree), finding, "1 macro(s) left defined in batched files")


@pytest.mark.parametrize("build, batched", [
    # A target of its own is batched only when the folder says so.
    ("tarven_library(middle DEPS base)\nadd_library(kit STATIC tools/kit.cpp)\n", False),
    ("tarven_library(middle DEPS base)\nadd_library(kit STATIC tools/kit.cpp)\n"
     "set_target_properties(kit PROPERTIES UNITY_BUILD ON)\n", True),
    # Its sources followed through variables, in the default configuration.
    ("file(GLOB kit_sources ${CMAKE_CURRENT_SOURCE_DIR}/tools/*.cpp)\nif(NOT TARVEN_RENDER)\n"
     "  list(FILTER kit_sources EXCLUDE REGEX /kit)\nendif()\nadd_library(kit STATIC ${kit_sources})\n"
     "set_target_properties(kit PROPERTIES UNITY_BUILD ${TARVEN_RENDER})\n", True),
    # A file with compile definitions of its own is left out of the batches.
    ("add_library(kit STATIC tools/kit.cpp)\nset_target_properties(kit PROPERTIES UNITY_BUILD ON)\n"
     "set_source_files_properties(tools/kit.cpp TARGET_DIRECTORY kit PROPERTIES COMPILE_DEFINITIONS \"A=1;B=2\")\n",
     False),
])
def test_only_files_compiled_in_a_batch_are_held_to_it(tree, build, batched):
    """middle/tools/kit.cpp as the build compiles it; middle/src/alone.cpp, listed in
    cmake/unity-alone.txt, is compiled alone."""
    write(tree / "CMakeLists.txt", TOP + "option(TARVEN_RENDER \"Draw\" ON)\n")
    write(tree / "cmake/unity-alone.txt", "# Compiled alone\nmiddle/src/alone.cpp\n")
    write(tree / "middle/CMakeLists.txt", build)
    for path in ("middle/src/alone.cpp", "middle/tools/kit.cpp"):
        write(tree / path, "#define STB_IMAGE_WRITE_IMPLEMENTATION\n")
    result = run(tree)
    assert ("middle/tools/kit.cpp:1: defines the macro" in result.stdout) == batched, result.stdout
    assert "middle/src/alone.cpp" not in result.stdout


# The item check: an item of a Python sequence is never kept in a bare handle.

@pytest.mark.parametrize("text, finding", [
    ("for (py::handle item : py::reinterpret_borrow<py::sequence>(value)) items.push_back(item);\n",
     "engine/src/items.cpp:1: keeps 'item', an item of a Python sequence, in a pybind11::handle "
     "(a range-for over a sequence)"),
    ("int f();\nfor (const pybind11::handle& entry :\n     values) {}\n",
     "engine/src/items.cpp:2: keeps 'entry'"),
    ("void f(py::sequence s) {\n  py::handle first = s[0];\n}\n",
     "engine/src/items.cpp:2: keeps 'first', an item of a Python sequence, in a pybind11::handle "
     "(from a subscription)"),
    ("const py::handle second{items[1]};\n", "engine/src/items.cpp:1: keeps 'second'"),
    # Safe: the iterator holds the item; an object holds its own reference; an
    # accessor passed to a call lives through the call.
    ("for (py::handle item : py::iter(value)) out.push_back(f(item));\n", None),
    ("for (py::object item : py::reinterpret_borrow<py::sequence>(value)) keep(item);\n", None),
    ("void g(py::sequence s) { py::object first = s[0]; f(s[1]); py::handle type = py::type::handle_of(s); }\n", None),
    # Comments and literals are not read.
    ('// for (py::handle item : items)\nconst char* t = "py::handle x = s[0];";\n', None),
])
def test_an_item_of_a_python_sequence_kept_in_a_handle_fails(tree, text, finding):
    write(tree / "engine/src/items.cpp", text)
    assert_finding(run(tree), finding, "1 item(s) of a Python sequence kept in a pybind11::handle")


def test_the_checkout_holds_to_its_layers_and_dependencies():
    """The checkout itself: no include across the dependencies, no dependence on a later
    layer, no macro left defined in a batched file, no item of a Python sequence kept in
    a handle."""
    result = run(REPO)
    assert result.stdout.splitlines() == []
    assert result.returncode == 0, result.stderr
