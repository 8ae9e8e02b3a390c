"""USD text as users' files write it: any line ends, numbers that do not fit their type,
masses that cannot be used and names with bytes that are not text."""

import numpy as np
import pytest

import tarvensim

BODY = """#usda 1.0
(
    upAxis = "Z"
)

def Cube "box" (
    prepend apiSchemas = ["PhysicsRigidBodyAPI", "PhysicsMassAPI", "PhysicsCollisionAPI"]
)
{{
    float physics:mass = {mass}
    double size = 0.2
    double3 xformOp:translate = (0, 0, {z})
    uniform token[] xformOpOrder = ["xformOp:translate"]
}}
"""


def write(folder, name, text, newline="\n"):
    path = folder / name
    path.write_bytes(text.replace("\n", newline).encode("utf-8", "surrogateescape"))
    return path


def load(path):
    return tarvensim._load_model_from_mjcf_urdf_file(str(path))


def compile_error(path):
    with pytest.raises(RuntimeError) as error:
        load(path)
    return str(error.value)


@pytest.mark.parametrize("newline", ["\r\n", "\r"])
def test_every_line_end_loads_the_stage_that_lf_gives(tmp_path, newline):
    reference = load(write(tmp_path, "lf.usda", BODY.format(mass=2, z=0.3)))
    model = load(write(tmp_path, "other.usda", BODY.format(mass=2, z=0.3), newline))
    assert model.num_dof_pos == reference.num_dof_pos == 7
    data, twin = tarvensim.SceneData(model), tarvensim.SceneData(reference)
    assert np.array_equal(data.dof_pos, twin.dof_pos)
    assert data.dof_pos[2] == pytest.approx(0.3)


@pytest.mark.parametrize(
    "mass, z, cause",
    [
        ("nan", 0.3, "physics:mass of /box must be finite and positive, got NaN"),
        ("inf", 0.3, "physics:mass of /box must be finite and positive, got inf"),
        ("-1", 0.3, "physics:mass of /box must be finite and positive, got -1"),
        ("1e39", 0.3, "1e39 is out of range for float in /box.physics:mass"),
        ("2", "1e309", "1e309 is out of range for double in /box.xformOp:translate"),
    ],
)
def test_a_value_that_cannot_be_used_is_refused_naming_the_prim(tmp_path, mass, z, cause):
    path = write(tmp_path, "body.usda", BODY.format(mass=mass, z=z))
    assert cause in compile_error(path)


def test_a_prim_name_with_a_byte_that_is_not_text_is_shown_escaped(tmp_path):
    path = write(tmp_path, "name.usda", '#usda 1.0\ndef Xform "a\udcffb" {}\n')
    assert compile_error(path).endswith(':2:11: invalid prim name "a\\xffb"')
