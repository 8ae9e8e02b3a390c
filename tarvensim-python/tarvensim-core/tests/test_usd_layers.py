"""USD layers that cannot be read or found: a sublayer, a referenced layer or a referenced
prim that is missing or broken is named, with the layer that names it, at the default log
level; a conversion that fails because of it names it in its error."""

import json

import pytest

import tarvensim

BOX = 'def Cube "{name}" ( prepend apiSchemas = ["PhysicsRigidBodyAPI", "PhysicsCollisionAPI"] ) {{}}\n'
ROOT = '#usda 1.0\n(\n    subLayers = [@./part.usda@]\n)\n' + BOX.format(name="box")
REFERENCE = '#usda 1.0\n' + BOX.format(name="box") + 'def Xform "Ref" ( prepend references = @./part.usda@</Nothing> ) {}\n'
PART = "#usda 1.0\n" + BOX.format(name="part")


# In a fresh process, so that the log level is the default one.
LOAD = """
import json, tarvensim
print(json.dumps(tarvensim._load_model_from_mjcf_urdf_file({path!r}).link_names))
"""


@pytest.mark.parametrize(
    "root, part, links, warned",
    [
        # The sublayer as written, with a byte order mark: the same prims.
        (ROOT, PART.encode(), ["/box", "/part"], []),
        (ROOT, b"\xef\xbb\xbf" + PART.encode(), ["/box", "/part"], []),
        (ROOT, PART.encode() + b"def Xform \"open\" {\n", ["/box"],
         ["kind=MalformedSublayer", "sublayer @./part.usda@ of @{root}@", "{part}:4:1: expected '}}', found end of file"]),
        (ROOT, PART.encode("utf-16"), ["/box"], ["{part}:1:1: the layer is UTF-16 text; USD text layers are UTF-8"]),
        (ROOT, PART.encode("utf-16-be"), ["/box"], ["{part}:1:1: the layer is UTF-16 text"]),
        (ROOT, PART.encode("utf-16-le"), ["/box"], ["{part}:1:1: the layer is UTF-16 text"]),
        (ROOT, None, ["/box"], ["kind=UnresolvedSublayer", "sublayer @./part.usda@ of @{root}@", "{part} is not a regular file"]),
        (REFERENCE, PART.encode(), ["/box"],
         ["kind=UnresolvedPrimPath", "no prim </Nothing> in @{part}@ for </Ref> (named in @{root}@)"]),
    ],
    ids=["plain", "bom", "syntax-error", "utf16-bom", "utf16-be", "utf16-le", "missing", "missing-prim"],
)
def test_a_layer_that_does_not_compose_is_named_with_its_parent_at_the_default_level(
    tmp_path, run_python, root, part, links, warned
):
    root_path, part_path = tmp_path / "root.usda", tmp_path / "part.usda"
    root_path.write_text(root)
    if part is not None:
        part_path.write_bytes(part)
    result = run_python(LOAD.format(path=str(root_path)), env={"TARVEN_LOG": ""})
    assert result.returncode == 0, result.stderr
    assert json.loads(result.stdout) == links
    for text in warned:
        assert text.format(root=root_path, part=part_path) in result.stderr
    if not warned:
        assert "composition" not in result.stderr


ROBOT = """#usda 1.0
(
    defaultPrim = "R"
    upAxis = "Z"
)

def Xform "R" (
    prepend references = @./configuration/robot_base.usda@
)
{
    def PhysicsFixedJoint "root_joint"
    {
        rel physics:body1 = </R/base_link>
    }
}
"""
BASE = '#usda 1.0\n(\n    defaultPrim = "R"\n)\ndef Xform "R"\n{\n    ' + BOX.format(name="base_link") + "}\n"


def test_a_robot_whose_base_layer_is_missing_names_it_in_its_error(tmp_path):
    path = tmp_path / "robot.usda"
    path.write_text(ROBOT)
    with pytest.raises(RuntimeError) as error:
        tarvensim._load_model_from_mjcf_urdf_file(str(path))
    message = str(error.value)
    assert "joint /R/root_joint target /R/base_link is not a collected rigid body" in message
    assert f"could not open @./configuration/robot_base.usda@ for </R> (named in @{path}@)" in message
    # With the layer in place the same robot loads.
    (tmp_path / "configuration").mkdir()
    (tmp_path / "configuration" / "robot_base.usda").write_text(BASE)
    assert tarvensim._load_model_from_mjcf_urdf_file(str(path)).link_names == ["/R/base_link"]
