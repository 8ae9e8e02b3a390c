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


@pytest.mark.parametrize("start", ["", "\ufeff"], ids=["no-bom", "bom"])
@pytest.mark.parametrize("newline", ["\n", "\r\n", "\r"])
def test_every_line_end_and_a_byte_order_mark_load_the_stage_that_lf_gives(tmp_path, newline, start):
    reference = load(write(tmp_path, "lf.usda", BODY.format(mass=2, z=0.3)))
    model = load(write(tmp_path, "other.usda", start + BODY.format(mass=2, z=0.3), newline))
    assert model.num_dof_pos == reference.num_dof_pos == 7
    data, twin = tarvensim.SceneData(model), tarvensim.SceneData(reference)
    assert np.array_equal(data.dof_pos, twin.dof_pos)
    assert data.dof_pos[2] == pytest.approx(0.3)


@pytest.mark.parametrize(
    "mass, z, cause",
    [
        ("nan", 0.3, "body.usda:10: attribute /box.physics:mass holds NaN, not a finite number"),
        ("inf", 0.3, "body.usda:10: attribute /box.physics:mass holds inf, not a finite number"),
        ("-1", 0.3, "physics:mass of /box must be finite and positive, got -1"),
        ("1e39", 0.3, "1e39 is out of range for float in /box.physics:mass"),
        ("2", "1e309", "1e309 is out of range for double in /box.xformOp:translate"),
    ],
)
def test_a_value_that_cannot_be_used_is_refused_naming_the_prim(tmp_path, mass, z, cause):
    path = write(tmp_path, "body.usda", BODY.format(mass=mass, z=z))
    assert cause in compile_error(path)


@pytest.mark.parametrize("encoding", ["utf-16", "utf-16-le", "utf-16-be"])
def test_utf16_text_is_refused_naming_its_encoding(tmp_path, encoding):
    path = tmp_path / "wide.usda"
    path.write_bytes(BODY.format(mass=2, z=0.3).encode(encoding))
    assert compile_error(path).endswith(f"{path}:1:1: the layer is UTF-16 text; USD text layers are UTF-8")


def test_a_prim_name_with_a_byte_that_is_not_text_is_shown_escaped(tmp_path):
    path = write(tmp_path, "name.usda", '#usda 1.0\ndef Xform "a\udcffb" {}\n')
    assert compile_error(path).endswith(':2:11: invalid prim name "a\\xffb"')


ARM = """#usda 1.0
(
    upAxis = "Z"
)

def Xform "R"
{{
    def Cube "base" (
        prepend apiSchemas = ["PhysicsRigidBodyAPI", "PhysicsMassAPI", "PhysicsCollisionAPI"]
    )
    {{
        float physics:mass = 2
        double size = 0.2
    }}

    def Cube "arm" (
        prepend apiSchemas = ["PhysicsRigidBodyAPI", "PhysicsMassAPI", "PhysicsCollisionAPI"]
    )
    {{
        float physics:mass = {mass}
        double size = 0.1
        double3 xformOp:translate = (0, 0, 0.3)
        uniform token[] xformOpOrder = ["xformOp:translate"]
    }}

    def PhysicsRevoluteJoint "hinge"
    {{
        rel physics:body0 = </R/base>
        rel physics:body1 = </R/arm>
        uniform token physics:axis = "X"
        point3f physics:localPos0 = (0, 0, 0.3)
        float physics:lowerLimit = -10
        float physics:upperLimit = {limit}
    }}
}}
"""
LONG_INTEGER = "1" * 1_000_000


def line_of(placeholder):
    return next(i for i, line in enumerate(ARM.splitlines(), 1) if placeholder in line)


def arm_figures(model):
    return [link.mass for link in model.links], model.joint_limits.tolist()


@pytest.mark.parametrize("attribute", ["mass", "limit"])
@pytest.mark.parametrize(
    "token, same_as",
    [
        ("1.5", "1.5"),
        ("+1", "1"),
        ("-0", "0"),
        ("0x1p3", None),
        ("1_000", None),
        ("1.5abc", None),
        ("1e309", None),
        ("nan", None),
        (LONG_INTEGER, None),
    ],
    ids=lambda value: value[:12] if isinstance(value, str) else str(value),
)
def test_each_number_token_gives_the_model_it_writes_or_a_short_refusal(tmp_path, attribute, token, same_as):
    values = {"mass": "1", "limit": "20"}
    path = write(tmp_path, "arm.usda", ARM.format(**{**values, attribute: token}))
    if same_as is not None:
        reference = write(tmp_path, "reference.usda", ARM.format(**{**values, attribute: same_as}))
        assert arm_figures(load(path)) == arm_figures(load(reference))
        return
    message = compile_error(path)
    print(f"{attribute} {token[:12]}: {len(message)} characters: {message[:200]}")
    assert f"{path}:{line_of('{' + attribute + '}')}:" in message
    assert token[:40].lower() in message.lower()
    assert len(message) <= 1000
    message.encode("utf-8")


# Non-finite values that USD gives no meaning are refused where they are written; an
# infinite limit stays the schema's "no limit".
@pytest.mark.parametrize(
    "old, new, attribute",
    [
        ("float physics:upperLimit = {limit}", "float physics:upperLimit = nan", "/R/hinge.physics:upperLimit"),
        ("point3f physics:localPos0 = (0, 0, 0.3)", "point3f physics:localPos0 = (0, nan, 0.3)",
         "/R/hinge.physics:localPos0"),
        ("float physics:mass = 2", "float physics:mass = 2\n        point3f physics:centerOfMass = (nan, 0, 0)",
         "/R/base.physics:centerOfMass"),
        ("float physics:mass = 2", "float physics:mass = 2\n        float3 physics:diagonalInertia = (1, nan, 1)",
         "/R/base.physics:diagonalInertia"),
        ("float physics:lowerLimit = -10",
         'float physics:lowerLimit = -10\n        float drive:angular:physics:stiffness = nan',
         "/R/hinge.drive:angular:physics:stiffness"),
        ("double size = 0.2", "double size = inf", "/R/base.size"),
        ("double3 xformOp:translate = (0, 0, 0.3)", "double3 xformOp:translate = (0, nan, 0.3)",
         "/R/arm.xformOp:translate"),
    ],
)
def test_a_value_that_is_not_a_finite_number_is_refused_naming_file_line_and_attribute(tmp_path, old, new, attribute):
    text = ARM.replace(old, new).format(mass=1, limit=20)
    if "drive:angular" in new:
        text = text.replace('"hinge"', '"hinge" ( prepend apiSchemas = ["PhysicsDriveAPI:angular"] )')
    path = write(tmp_path, "arm.usda", text)
    line = next(i for i, written in enumerate(text.splitlines(), 1) if written.strip() == new.splitlines()[-1].strip())
    assert f"{path}:{line}: attribute {attribute} holds " in compile_error(path)


def test_an_infinite_upper_limit_is_no_limit(tmp_path):
    model = load(write(tmp_path, "arm.usda", ARM.format(mass=1, limit="inf")))
    assert model.joint_limits[1, 0] == np.inf


SCENE = """#usda 1.0
(
    metersPerUnit = {meters}
    upAxis = "Z"
)
def PhysicsScene "scene"
{{
    float physics:gravityMagnitude = {gravity}
}}
def Cube "box" ( prepend apiSchemas = ["PhysicsRigidBodyAPI", "PhysicsCollisionAPI"] ) {{}}
"""


@pytest.mark.parametrize(
    "meters, gravity, cause",
    [
        ("nan", "9.81", ":3: metersPerUnit stage metadata holds NaN, not a finite number"),
        ("1", "nan", ":8: attribute /scene.physics:gravityMagnitude holds NaN, not a finite number"),
    ],
)
def test_stage_wide_numbers_that_are_nan_are_refused(tmp_path, meters, gravity, cause):
    path = write(tmp_path, "scene.usda", SCENE.format(meters=meters, gravity=gravity))
    assert f"{path}{cause}" in compile_error(path)


def test_standard_gravity_is_still_asked_for_with_minus_infinity(tmp_path):
    load(write(tmp_path, "scene.usda", SCENE.format(meters=1, gravity="-inf")))


@pytest.mark.parametrize(
    "name, cause",
    [
        ("Material_外壳_1", None),
        ("caja_ñ", None),
        ("_Ωmega2", None),
        ("1abc", ':2:10: invalid prim name "1abc"'),
        ("a-b", ':2:10: invalid prim name "a-b"'),
        ("a\u00b7b", None),  # a middle dot continues a name
        ("\u00b7b", ':2:10: invalid prim name "\u00b7b"'),  # but does not begin one
    ],
)
def test_prim_names_take_the_unicode_letters_of_identifiers(tmp_path, name, cause):
    text = f'#usda 1.0\ndef Cube "{name}" ( prepend apiSchemas = ["PhysicsRigidBodyAPI", "PhysicsCollisionAPI"] ) {{}}\n'
    path = write(tmp_path, "names.usda", text)
    if cause is None:
        assert load(path).link_names == [f"/{name}"]
    else:
        assert compile_error(path).endswith(f"{path}{cause}")
