"""The COLLADA importer's program ships beside the module, and the module starts the one
beside itself: a module loaded from another folder takes the program found there."""

import os
import stat

from conftest import REPO_ROOT, module_dir

PROGRAM = "tarven-collada-importer"
# One link whose visual is the COLLADA fixture.
URDF = """<robot name="r">
<link name="base"><visual><geometry><mesh filename="scene.dae"/></geometry></visual>
<inertial><mass value="1"/><inertia ixx="0.01" iyy="0.01" izz="0.01" ixy="0" ixz="0" iyz="0"/></inertial></link>
</robot>
"""
LOAD = """
import tarvensim
try:
    tarvensim._load_model_from_mjcf_urdf_file({path!r})
    print("loaded")
except Exception as error:
    print(type(error).__name__, error)
"""


def test_the_importer_program_is_beside_the_module():
    program = module_dir() / PROGRAM
    assert program.is_file() and os.access(program, os.X_OK)


def test_a_module_loaded_from_another_folder_starts_the_program_beside_it(tmp_path, run_python):
    (tmp_path / "scene.dae").write_bytes((REPO_ROOT / "testdata/meshes/scene.dae").read_bytes())
    (tmp_path / "r.urdf").write_text(URDF)
    load = LOAD.format(path=str(tmp_path / "r.urdf"))
    # The module itself, by a link in a folder of its own.
    folder = tmp_path / "module"
    folder.mkdir()
    for module in module_dir().glob("tarvensim*.so"):
        (folder / module.name).symlink_to(module)

    # No program beside the link: the build tree's reads the file.
    alone = run_python(load, env={"PYTHONPATH": str(folder)})
    # A stand-in beside it, which ends at once: its end is the load's error.
    stand_in = folder / PROGRAM
    stand_in.write_text("#!/bin/sh\nexit 9\n")
    stand_in.chmod(stand_in.stat().st_mode | stat.S_IXUSR)
    beside = run_python(load, env={"PYTHONPATH": str(folder)})

    assert alone.stdout.startswith("loaded"), alone.stdout + alone.stderr
    assert "COLLADA importer ended with status 9" in beside.stdout, beside.stdout + beside.stderr
