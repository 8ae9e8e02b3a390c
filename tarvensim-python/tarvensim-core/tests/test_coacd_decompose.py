"""tarvensim.coacd.decompose: planning and writing part files, the report objects,
and its errors."""

import pathlib
import sys

import pytest

import tarvensim
import tarvensim.coacd
from tarvensim.coacd import DecomposeReport, FileReport, MeshReport

CUBE_VERTICES = ["v 0 0 0", "v 1 0 0", "v 1 1 0", "v 0 1 0", "v 0 0 1", "v 1 0 1", "v 1 1 1", "v 0 1 1"]
CUBE_FACES = ["f 1 3 2", "f 1 4 3", "f 5 6 7", "f 5 7 8", "f 1 2 6", "f 1 6 5",
              "f 2 3 7", "f 2 7 6", "f 3 4 8", "f 3 8 7", "f 4 1 5", "f 4 5 8"]
# A unit cube, already convex: it decomposes into one part.
CUBE_OBJ = "\n".join(CUBE_VERTICES + CUBE_FACES) + "\n"
# Two cubes side by side as two `o` groups of one file.
TWO_CUBES_OBJ = "\n".join(
    ["o left"] + CUBE_VERTICES + CUBE_FACES
    + ["o right"] + [f"v {float(x) + 3} {y} {z}" for x, y, z in (v.split()[1:] for v in CUBE_VERTICES)]
    + [" ".join(["f"] + [str(int(i) + 8) for i in face.split()[1:]]) for face in CUBE_FACES]
) + "\n"


@pytest.fixture
def cube(tmp_path) -> pathlib.Path:
    path = tmp_path / "cube.obj"
    path.write_text(CUBE_OBJ)
    return path


def only_mesh(report, source):
    assert isinstance(report, DecomposeReport)
    [file] = report.files
    assert isinstance(file, FileReport)
    assert file.path == str(source) and file.fatal_error is None
    [mesh] = file.meshes
    assert isinstance(mesh, MeshReport)
    assert mesh.name == "cube" and mesh.skipped_reason == ""
    assert mesh.part_count >= 1
    return mesh


def test_submodule_names_in_order():
    assert sys.modules["tarvensim.coacd"] is tarvensim.coacd
    names = [name for name in vars(tarvensim.coacd) if not name.startswith("__")]
    assert names == ["decompose", "DecomposeReport", "FileReport", "MeshReport"]
    for cls in (DecomposeReport, FileReport, MeshReport):
        assert cls.__module__ == "tarvensim.coacd"
        with pytest.raises(TypeError, match=f"^No constructor defined for {cls.__name__}$"):
            cls()
    assert tarvensim.coacd.decompose.__doc__.startswith(
        "Decompose mesh assets (.obj/.stl) into source-file-level convex-part output files.\n\nArgs:\n")


def test_dry_run_plans_without_writing(cube):
    mesh = only_mesh(tarvensim.coacd.decompose(str(cube), dry_run=True), cube)
    assert mesh.part_files == ["convex_parts/cube_convex.obj"]
    assert sorted(p.name for p in cube.parent.iterdir()) == ["cube.obj"]


def test_reports_are_read_only_snapshots(cube):
    report = tarvensim.coacd.decompose(str(cube), dry_run=True)
    files = report.files
    files.clear()
    assert len(report.files) == 1
    with pytest.raises(AttributeError):
        report.files = []


@pytest.mark.parametrize(
    "output, written, first_line",
    [
        ("convex_parts", "convex_parts/cube_convex.obj", "o cube_convex"),
        ("parts/", "parts/cube_convex.obj", "o cube_convex"),
        ("single.stl", "single.stl", "solid cube_convex"),
        ("single.OBJ", "single.OBJ", "o cube_convex"),
    ],
)
def test_real_run_writes_the_reported_file(cube, monkeypatch, output, written, first_line):
    monkeypatch.chdir(cube.parent)
    mesh = only_mesh(tarvensim.coacd.decompose(str(cube), output=output), cube)
    assert [pathlib.Path(p).name for p in mesh.part_files] == [pathlib.Path(written).name]
    assert (cube.parent / written).read_text().splitlines()[0] == first_line


def test_two_groups_give_two_meshes_and_one_file(tmp_path):
    source = tmp_path / "pair.obj"
    source.write_text(TWO_CUBES_OBJ)
    [file] = tarvensim.coacd.decompose(str(source)).files
    assert [mesh.name for mesh in file.meshes] == ["left", "right"]
    assert all(mesh.part_count >= 1 and mesh.skipped_reason == "" for mesh in file.meshes)
    written = sorted(p.relative_to(tmp_path).as_posix() for p in tmp_path.rglob("*") if p.is_file())
    assert written == ["convex_parts/pair_convex.obj", "pair.obj"]


def test_a_folder_is_searched_and_unreadable_files_are_reported(cube):
    (cube.parent / "notes.txt").write_text("not a mesh")
    (cube.parent / "broken.stl").write_text("solid nothing\n")
    report = tarvensim.coacd.decompose(str(cube.parent), dry_run=True)
    by_name = {pathlib.Path(f.path).name: f for f in report.files}
    assert sorted(by_name) == ["broken.stl", "cube.obj"]
    assert by_name["broken.stl"].fatal_error.startswith("failed to read STL: ")
    assert by_name["broken.stl"].meshes == []
    # The other files are still processed.
    [mesh] = by_name["cube.obj"].meshes
    assert by_name["cube.obj"].fatal_error is None and mesh.part_files == ["convex_parts/cube_convex.obj"]

    report = tarvensim.coacd.decompose(str(cube.parent / "notes.txt"))
    assert report.files[0].fatal_error == "unsupported mesh format '.txt' (only .obj/.stl)"


def test_a_bad_mesh_setting_skips_the_mesh(cube):
    [file] = tarvensim.coacd.decompose(str(cube), threshold=-1.0, dry_run=True).files
    [mesh] = file.meshes
    assert mesh.part_count == 0 and mesh.part_files == []
    assert mesh.skipped_reason.startswith("failed: ")


@pytest.mark.parametrize(
    "output, on_folder, message",
    [
        ("parts.ply", False,
         "output 'parts.ply' has unsupported extension '.ply'; only .obj and .stl are supported for explicit file output"),
        ("all.obj", True,
         "directory input cannot target explicit file 'all.obj'; pass a directory output instead"),
    ],
)
def test_decompose_errors(cube, output, on_folder, message):
    source = cube.parent if on_folder else cube
    with pytest.raises(ValueError) as error:
        tarvensim.coacd.decompose(str(source), output=output)
    assert type(error.value) is ValueError and str(error.value) == message
    assert sorted(p.name for p in cube.parent.iterdir()) == ["cube.obj"]


@pytest.mark.parametrize(
    "call",
    [
        lambda path: tarvensim.coacd.decompose(path, 0.1),
        lambda path: tarvensim.coacd.decompose(path, output=3),
        lambda path: tarvensim.coacd.decompose(path, dry_run=1),
        lambda path: tarvensim.coacd.decompose(path, threshold="small"),
        lambda path: tarvensim.coacd.decompose(None),
    ],
)
def test_argument_errors(cube, call):
    with pytest.raises(TypeError):
        call(str(cube))
    assert sorted(p.name for p in cube.parent.iterdir()) == ["cube.obj"]


def test_a_hull_count_past_32_bits_is_an_overflow(cube):
    message = r"^max_convex_hull must be in \[-2147483648, 2147483647\], got 1099511627776$"
    with pytest.raises(OverflowError, match=message):
        tarvensim.coacd.decompose(str(cube), max_convex_hull=2**40)
    assert sorted(p.name for p in cube.parent.iterdir()) == ["cube.obj"]


def test_paths_are_taken_as_open_takes_them(cube):
    for source in (cube, bytes(cube)):
        only_mesh(tarvensim.coacd.decompose(source, output=pathlib.Path("parts"), dry_run=True), cube)
    with pytest.raises(ValueError, match="^embedded null byte$"):
        tarvensim.coacd.decompose(str(cube) + "\0.obj")


def test_the_interpreter_lock_is_released_while_decomposing(run_python, tmp_path):
    # The source is a named pipe: decompose blocks reading it until this script's
    # main thread writes the mesh, which it can only do while decompose runs
    # without the interpreter lock. Holding the lock would deadlock the child.
    pipe = tmp_path / "tetrahedron.obj"
    result = run_python(f"""
        import os, threading
        import tarvensim.coacd
        os.mkfifo({str(pipe)!r})
        reports = []
        worker = threading.Thread(
            target=lambda: reports.append(tarvensim.coacd.decompose({str(pipe)!r}, dry_run=True)))
        worker.start()
        with open({str(pipe)!r}, "w") as source:
            source.write("v 0 0 0\\nv 1 0 0\\nv 0 1 0\\nv 0 0 1\\nf 1 3 2\\nf 1 2 4\\nf 1 4 3\\nf 2 3 4\\n")
        worker.join()
        print(reports[0].files[0].meshes[0].part_count)
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "1"
