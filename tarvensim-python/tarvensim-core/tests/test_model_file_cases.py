"""Model files as public collections and users write them, each a small file written
here: what the file says loads and steps finite, and what it cannot say is refused with
its file, its line or record, and the cause, never turned into a 0, a NaN or an
infinity in the state."""

import json
import math
import struct

import numpy as np
import pytest

import tarvensim
from conftest import REPO_ROOT

vsd = tarvensim.vsd

STEPS = 200
MASS = '<inertial><mass value="1"/><inertia ixx="0.01" iyy="0.01" izz="0.01" ixy="0" ixz="0" iyz="0"/></inertial>'
BOX = '<collision name="collision"><geometry><box size="0.1 0.1 0.1"/></geometry></collision>'
# Exporters repeat camera ids in COLLADA files; the import reads only the geometry.
CAMERA = (
    '<camera id="Camera_001-camera" name="Camera"><optics><technique_common><perspective><yfov>40</yfov>'
    "<aspect_ratio>1</aspect_ratio><znear>0.1</znear><zfar>100</zfar></perspective></technique_common>"
    "</optics></camera>"
)
TETRAHEDRON_DAE = f"""<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <library_cameras>{CAMERA}{CAMERA}</library_cameras>
  <library_geometries>
    <geometry id="tet-mesh" name="tet"><mesh>
      <source id="tet-positions">
        <float_array id="tet-positions-array" count="12">0 0 0 0.1 0 0 0 0.1 0 0 0 0.1</float_array>
        <technique_common><accessor source="#tet-positions-array" count="4" stride="3">
          <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
        </accessor></technique_common>
      </source>
      <vertices id="tet-vertices"><input semantic="POSITION" source="#tet-positions"/></vertices>
      <triangles count="4"><input semantic="VERTEX" source="#tet-vertices" offset="0"/>
        <p>0 2 1 0 1 3 0 3 2 1 2 3</p></triangles>
    </mesh></geometry>
  </library_geometries>
  <library_visual_scenes><visual_scene id="Scene" name="Scene">
    <node id="tet" name="tet"><instance_geometry url="#tet-mesh"/></node>
  </visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#Scene"/></scene>
</COLLADA>
"""


def robot(body):
    """A URDF robot whose elements start on line 2."""
    return f'<robot name="r">\n{body}\n</robot>\n'


def arm(joint_extra="", collision=BOX):
    """A base fixed to the world and a hinged arm, each naming its collision `collision`."""
    return robot(
        f'<link name="world"/><link name="base">{MASS}{collision}</link><link name="arm">{MASS}{collision}</link>'
        '<joint name="fix" type="fixed"><parent link="world"/><child link="base"/></joint>'
        '<joint name="hinge" type="revolute"><parent link="base"/><child link="arm"/><origin xyz="0 0 0.3"/>'
        f'<axis xyz="0 1 0"/>{joint_extra}</joint>'
    )


def mesh_robot(filename):
    return robot(f'<link name="base">{MASS}<collision><geometry><mesh filename="{filename}"/></geometry></collision></link>')


def mjcf(body):
    """An MJCF model whose world body's content starts on line 3."""
    return f"<mujoco>\n<worldbody>\n{body}\n</worldbody>\n</mujoco>\n"


def binary_stl(*corners):
    """One facet of three corners."""
    return b"\0" * 80 + struct.pack("<I", 1) + struct.pack("<12fH", 0, 0, 1, *corners, 0)


def scene_with(edit):
    """The double pendulum scene of testdata with `edit` applied to its JSON tree."""
    scene = json.loads((REPO_ROOT / "testdata/scenes/double_pendulum.json").read_text())
    edit(scene)
    return json.dumps(scene)


# A site record with every field; its orientation is NaN.
SITE = {"name": "tip", "position": [0.0, 0.0, 0.0], "orientation": [0.0, 0.0, 0.0, math.nan], "shape": "Sphere",
        "group": 0, "material": None, "rgba": [0.5, 0.5, 0.5, 1.0], "size": [0.01, 0.0, 0.0], "from_to": None}


NAN_FRICTION = {"contact_model": {"Impedance": {"spring": {"k": 2500.0, "d": 100.0},
                                                "impedance": {"d0": 0.9, "dmax": 0.95, "width": 0.001, "middle": 0.5,
                                                              "power": 2.0}}},
                "force_mix": 1.0, "density": 1000.0, "friction": [math.nan, 0.005, 0.0001], "condim": 3}


def scene_tree(edit):
    """As `scene_with`, the tree itself (which may hold NaN, as MessagePack can)."""
    scene = json.loads((REPO_ROOT / "testdata/scenes/double_pendulum.json").read_text())
    edit(scene)
    return scene


def upper(scene):
    return scene["hierarchy"]["bodies"][0]["link"]


def msgpack(value):
    """The MessagePack bytes of a JSON-like value (floats as float64)."""
    if value is None:
        return b"\xc0"
    if isinstance(value, bool):
        return b"\xc3" if value else b"\xc2"
    if isinstance(value, int):
        return b"\xd3" + struct.pack(">q", value)
    if isinstance(value, float):
        return b"\xcb" + struct.pack(">d", value)
    if isinstance(value, str):
        text = value.encode()
        return b"\xdb" + struct.pack(">I", len(text)) + text
    if isinstance(value, list):
        return b"\xdd" + struct.pack(">I", len(value)) + b"".join(msgpack(v) for v in value)
    return b"\xdf" + struct.pack(">I", len(value)) + b"".join(msgpack(k) + msgpack(v) for k, v in value.items())


SPRING = {"spring": {"k": 2500.0, "d": 100.0}, "impedance": {"d0": 0.9, "dmax": 0.95, "width": 0.001, "middle": 0.5,
                                                             "power": 2.0}}


def motor(**fields):
    """A motor on the shoulder with `fields` over its record."""
    return {"name": None, "actuator_type": "Motor", "target": {"Joint": "shoulder"}, "ctrlrange": None,
            "forcerange": None, "gear": [1.0, 0.0, 0.0, 0.0, 0.0, 0.0], **fields}


def general(gainprm):
    return {"General": {"dyntype": "Filter", "actearly": False, "gain": "Fixed", "bias": "Affine", "dynprm": [0.1],
                        "gainprm": gainprm, "biasprm": [0.0, -10.0, -1.0], "actrange": None}}


def equalities(connects=(), joints=()):
    return {"connects": [{"name": "pin", "active": True, "spring": SPRING, "connect_type": {"LinkAnchor": {
                "link_a": "upper", "link_b": None, "anchor": anchor}}} for anchor in connects],
            "welds": [],
            "joints": [{"name": "c", "active": True, "spring": SPRING, "joint_a": "shoulder", "joint_b": "elbow",
                        "polycoeff": polycoeff} for polycoeff in joints]}


def tendon(**fields):
    """A tendon along the shoulder with `fields` over its record."""
    return {"joint_tendons": [{"name": "t", "joints": [{"joint_name": "shoulder", "weight": 1.0}], "limit": None,
                               "limit_force": SPRING, "spring": None, "spring_length": "Automatic",
                               "frictionloss": 0.0, "friction_damping": {"damping": 100.0, "impedance": 0.0},
                               **fields}]}


# An infinite bound leaves that side of a range open.
OPEN_RANGES = scene_with(lambda s: s.update(
    actuators=[motor(name="m", ctrlrange={"lower": -1e39, "upper": 1e39}, forcerange={"lower": -1e39, "upper": 2.0})],
    tendon_set=tendon(limit={"lower": -1e39, "upper": 1e39})))

# (file name, text, other files beside it, number of DoF positions)
LOADS = [
    ("open_ranges.json", OPEN_RANGES, {}, 2),
    ("per_link_collision_names.urdf", arm('<limit lower="-1" upper="1" effort="10"/>'), {}, 1),
    ("negative_effort.urdf", arm('<limit lower="-1" upper="1" effort="-1" velocity="-1"/>'), {}, 1),
    ("camera_ids.urdf", arm(collision='<collision><geometry><mesh filename="tet.dae"/></geometry></collision>'),
     {"tet.dae": TETRAHEDRON_DAE}, 1),
    ("floating_from_world.urdf",
     robot(f'<link name="world"/><link name="base">{MASS}{BOX}</link>'
           '<joint name="float" type="floating"><parent link="world"/><child link="base"/><origin xyz="0 0 1"/></joint>'),
     {}, 7),
]


@pytest.mark.parametrize("name, text, files, num_dof_pos", LOADS, ids=[case[0] for case in LOADS])
def test_public_shapes_load_and_step_finite(tmp_path, name, text, files, num_dof_pos):
    for other, content in files.items():
        (tmp_path / other).write_text(content)
    path = tmp_path / name
    path.write_text(text)
    model = tarvensim._load_model_from_mjcf_urdf_file(str(path))
    assert model.num_dof_pos == num_dof_pos
    data = tarvensim.SceneData(model)
    for _ in range(STEPS):
        tarvensim.step(model, data)
    assert np.isfinite(data.dof_pos).all() and np.isfinite(data.dof_vel).all()


# (file name, bytes or text, other files beside it, the error after "failed to load
# scene, "; {dir} stands for the folder of the files)
REFUSED = [
    ("origin_past_double.urdf",
     arm('<limit lower="-1" upper="1"/>').replace('<origin xyz="0 0 0.3"/>', '<origin xyz="0 0 1e309"/>'), {},
     "Failed to parse URDF `{dir}/origin_past_double.urdf`: number `1e309` does not fit a double in attribute `xyz` "
     "of <origin> at line: 2"),
    ("limit_of_400_digits.urdf", arm(f'<limit lower="-1" upper="{"9" * 400}"/>'), {},
     "Failed to parse URDF `{dir}/limit_of_400_digits.urdf`: number `" + "9" * 40
     + "\u2026` (400 bytes) does not fit a double in attribute `upper` of <limit> at line: 2"),
    ("mass_past_double.urdf", robot('<link name="base"><inertial><mass value="1e309"/></inertial></link>'), {},
     "Failed to parse URDF `{dir}/mass_past_double.urdf`: number `1e309` does not fit a double in attribute `value` "
     "of <mass> at line: 2"),
    ("negative_mass.urdf", robot('<link name="base"><inertial><mass value="-1"/></inertial></link>'), {},
     "Failed to parse URDF `{dir}/negative_mass.urdf`: negative mass `-1` of link `base` in attribute `value` of "
     "<mass> at line: 2"),
    ("zero_radius.urdf",
     robot('<link name="base"><collision name="c"><geometry><sphere radius="0"/></geometry></collision></link>'), {},
     "Failed to parse URDF `{dir}/zero_radius.urdf`: <collision> `c` of link `base` has non-positive radius `0` of "
     "<sphere> at line: 2"),
    ("inverted_limit.urdf", arm('<limit lower="1" upper="-1"/>'), {},
     "Failed to compile URDF `{dir}/inverted_limit.urdf`: Range lower bound must be less than or equal to upper "
     "bound: joint `hinge` has <limit> lower `1` above upper `-1` at line: 2"),
    ("unknown_package.urdf", mesh_robot("package://nopkg/m.stl"), {},
     "Invalid path `package://nopkg/m.stl`: package `nopkg` is named by no package.xml in `{dir}` or its ancestors, "
     "and `{dir}/nopkg/m.stl` does not exist"),
    ("nan_obj.urdf", mesh_robot("nan.obj"), {"nan.obj": "v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
     'Asset loading failed: OBJ line 1: coordinate `nan` is not a finite 32-bit number in OBJ file "{dir}/nan.obj"'),
    ("inf_obj.urdf", mesh_robot("inf.obj"), {"inf.obj": "v 0 0 0\nv 1 0 0\nv 0 1 inf\nf 1 2 3\n"},
     'Asset loading failed: OBJ line 3: coordinate `inf` is not a finite 32-bit number in OBJ file "{dir}/inf.obj"'),
    ("wrapping_obj.urdf", mesh_robot("wrap.obj"), {"wrap.obj": "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 4294967300 2 3\n"},
     "Asset loading failed: OBJ line 5: face index `4294967300` does not fit 32 bits in OBJ file \"{dir}/wrap.obj\""),
    ("obj_past_vertices.urdf", mesh_robot("past.obj"), {"past.obj": "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 2147483647\n"},
     "Asset loading failed: OBJ model `unnamed_object` refers to position 2147483647 of 3 in OBJ file "
     "\"{dir}/past.obj\""),
    ("huge_obj.urdf", mesh_robot("huge.obj"),
     {"huge.obj": "v 0 0 0\nv 1e30 0 0\nv 0 1e30 0\nv 0 0 1e30\nf 1 2 3\nf 1 2 4\nf 1 3 4\nf 2 3 4\n"},
     'Mesh cooking failed: failed to build single convex fallback for cooked mesh "{dir}/huge.obj#unnamed_object": '
     'mesh "{dir}/huge.obj#unnamed_object" spans 1e30, whose square overflows a 32-bit float: no collision hull can '
     "be made"),
    ("nan_stl.urdf", mesh_robot("nan.stl"), {"nan.stl": binary_stl(math.nan, 0, 0, 1, 0, 0, 0, 1, 0)},
     'Mesh cooking failed: mesh source "nan.stl" has no usable mesh: {dir}/nan.stl#0: failed to canonicalize mesh '
     'source "nan.stl" submesh "0": mesh "{dir}/nan.stl#0" contains 1 non-finite vertex attribute values, the first '
     "at vertex 0"),
    ("translation.json", scene_with(lambda s: upper(s).update(local_translation=[0, 0, 1e39])), {},
     '{dir}/translation.json: link local_translation should be finite: [0.0, 0.0, inf] in link "upper"'),
    ("rotation.json", scene_with(lambda s: upper(s).update(local_rotation=[0, 0, 0, 0])), {},
     '{dir}/rotation.json: link local_rotation should be finite and non-zero: [0.0, 0.0, 0.0, 0.0] in link "upper"'),
    ("geom.json", scene_with(lambda s: upper(s)["geoms"][0].update(position=[0, -1e39, 0])), {},
     '{dir}/geom.json: geom position should be finite: [0.0, -inf, 0.0] in geom "upper_rod" of link "upper"'),
    ("site.vsdb", msgpack(scene_tree(lambda s: upper(s).update(sites=[SITE]))),
     {}, '{dir}/site.vsdb: site orientation should be finite and non-zero: [0.0, 0.0, 0.0, NaN] in site "tip" of link '
     '"upper"'),
    ("size.json", scene_with(lambda s: upper(s)["geoms"][0].update(size=[0, 0.5, 0])), {},
     '{dir}/size.json: geom size should be finite and positive: [0.0, 0.5, 0.0] in geom "upper_rod" of link "upper" '
     "(a Cylinder needs size[0] > 0 and size[1] > 0)"),
    ("mesh_reference.json", scene_with(lambda s: upper(s)["geoms"][0].update(shape="Mesh", mesh="nope")), {},
     'Mesh cooking failed: mesh source "nope" was not registered in MeshCookingBuilder: a geometry names mesh "nope", '
     "which no mesh asset defines"),
    ("keyframe.json", scene_with(lambda s: s["keyframes"][0].update(dof_pos=[0.3, 1e39])), {},
     '{dir}/keyframe.json: keyframe dof_pos should be finite: [0.3, inf] in keyframe "bent"'),
    ("translation.vsdb",
     msgpack(scene_tree(lambda s: upper(s).update(local_translation=[math.nan, 0.0, 0.0]))), {},
     '{dir}/translation.vsdb: link local_translation should be finite: [NaN, 0.0, 0.0] in link "upper"'),
    ("friction.vsdb", msgpack(scene_tree(lambda s: upper(s)["geoms"][0].update(physics_material=NAN_FRICTION))), {},
     '{dir}/friction.vsdb: geom friction should be finite: [NaN, 0.005, 0.0001] in geom "upper_rod"'),
    ("spring.vsdb",
     msgpack(scene_tree(lambda s: upper(s)["joints"][0]["spring_damper"]["coeff"]["StiffnessDamping"].update(d=math.nan))),
     {}, '{dir}/spring.vsdb: joint spring_damper should be finite: [0.0, NaN] in joint "shoulder"'),
    ("friction_loss.json", scene_with(lambda s: upper(s)["joints"][0].update(friction_loss=1e39)), {},
     '{dir}/friction_loss.json: friction_loss should be finite and not negative: inf in joint "shoulder"'),
    ("keyframe.vsdb", msgpack(scene_tree(lambda s: s["keyframes"][0].update(dof_vel=[math.nan, 0.0]))), {}, '{dir}/keyframe.vsdb: keyframe dof_vel should be finite: [NaN, 0.0] in keyframe "bent"'),
    ("gear.json", scene_with(lambda s: s.update(actuators=[motor(name="m", gear=[1e39, 0, 0, 0, 0, 0])])), {},
     '{dir}/gear.json: actuator gear should be finite: [inf, 0.0, 0.0, 0.0, 0.0, 0.0] in actuator "m"'),
    ("ctrlrange.vsdb", msgpack(scene_tree(lambda s: s.update(actuators=[motor(ctrlrange={"lower": math.nan, "upper": 1.0})]))),
     {}, '{dir}/ctrlrange.vsdb: actuator ctrlrange should be finite or infinite, not NaN: [NaN, 1.0] in unnamed actuator #0'),
    ("gainprm.vsdb", msgpack(scene_tree(lambda s: s.update(actuators=[motor(name="g", actuator_type=general([math.nan]))]))),
     {}, '{dir}/gainprm.vsdb: actuator gainprm should be finite: [NaN] in actuator "g"'),
    ("anchor.vsdb", msgpack(scene_tree(lambda s: s.update(
        equality_constraint_set=equalities(connects=[[math.nan, 0.0, 0.0]])))),
     {}, '{dir}/anchor.vsdb: equality connect anchor should be finite: [NaN, 0.0, 0.0] in connect "pin"'),
    ("polycoeff.json", scene_with(lambda s: s.update(
        equality_constraint_set=equalities(joints=[[0, 1e39, 0, 0, 0]]))),
     {}, '{dir}/polycoeff.json: equality joint polycoeff should be finite: [0.0, inf, 0.0, 0.0, 0.0] in joint coupling "c"'),
    ("tendon.json", scene_with(lambda s: s.update(tendon_set=tendon(frictionloss=1e39))), {},
     '{dir}/tendon.json: tendon frictionloss should be finite: [inf] in tendon "t"'),
    ("tendon_limit.vsdb", msgpack(scene_tree(lambda s: s.update(tendon_set=tendon(limit={"lower": math.nan, "upper": 1.0})))),
     {}, '{dir}/tendon_limit.vsdb: tendon limit should be finite or infinite, not NaN: [NaN, 1.0] in tendon "t"'),
    ("override.json", scene_with(lambda s: s["simulate_option"].update(override_contact_force={"Hard": {"bounciness": 1e39, "erp": 0}})),
     {}, '{dir}/override.json: option override_contact_force should be finite: [inf, 0.0] in the simulation options'),
    ("size.xml", mjcf('<body><freejoint/><geom size="1e39"/></body>'), {},
     'geom@size: invalid value: string "1e39", expected f32 within its range at line: 3 in: {dir}/size.xml'),
    ("nan_mass.xml", mjcf('<body><freejoint/><geom name="g" size="1" mass="nan"/></body>'), {},
     'mass should be a number, not NaN, in geom "g" at line: 3 in: {dir}/nan_mass.xml'),
    ("weld.xml",
     '<mujoco>\n<worldbody>\n<body name="a"><freejoint/><geom size="1"/></body>\n</worldbody>\n<equality>\n'
     '<weld name="w" body1="a" body2="a"/>\n</equality>\n</mujoco>\n', {},
     'Equality constraint cannot connect the same body: a in <weld> "w" at line: 6 in: {dir}/weld.xml'),
    ("childclass.xml", mjcf('<body childclass="nope">\n<freejoint/><geom size="1"/></body>'), {},
     "invalid class nope at line: 4 in: {dir}/childclass.xml"),
]


def write(path, content):
    if isinstance(content, bytes):
        path.write_bytes(content)
    else:
        path.write_text(content)


@pytest.mark.parametrize("name, content, files, message", REFUSED, ids=[case[0] for case in REFUSED])
def test_what_a_file_cannot_say_is_refused_with_its_cause(tmp_path, name, content, files, message):
    for other, other_content in files.items():
        write(tmp_path / other, other_content)
    path = tmp_path / name
    write(path, content)
    with pytest.raises(RuntimeError) as error:
        tarvensim._load_model_from_mjcf_urdf_file(str(path))
    assert str(error.value) == "failed to load scene, " + message.format(dir=tmp_path)


# The refusals of the readers themselves (the compile's come after them).
SCENE_REFUSALS = [case for case in REFUSED if case[0].endswith((".json", ".vsdb")) and case[0] != "mesh_reference.json"]


@pytest.mark.parametrize("name, content, files, message", SCENE_REFUSALS, ids=[case[0] for case in SCENE_REFUSALS])
def test_scene_readers_refuse_on_every_road(tmp_path, name, content, files, message):
    path = tmp_path / name
    with pytest.raises(RuntimeError) as error:
        if name.endswith(".json"):
            vsd.from_str(content, "vsd", str(path))
        else:
            vsd.from_msgpack(content, str(path))
    assert str(error.value) == message.format(dir=tmp_path)
