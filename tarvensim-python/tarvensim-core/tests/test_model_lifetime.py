"""A SceneModel and the handles it hands out: every handle holds its model and the
model refers to its handles weakly, so reference counting alone frees them once
the program holds none of them; a handle the program still holds keeps its model
usable and is the one every lookup hands out."""

import gc
import textwrap
import weakref

import numpy as np
import pytest

import tarvensim
from arm7_reference import ARM7
from element_scene import ELEMENTS_XML
from geometry_scene import GEOMETRY_SCENE, MESH_SCENE
from tarvensim import planner
from tarvensim.ik import DlsSolver, IkChain


def take_elements(model):
    """Every kind of element handle, a batch of worlds and a view of one world."""
    data = tarvensim.SceneData(model, batch=[3])
    tarvensim.step(model, data)
    target = model.get_body("target")
    return [
        model.links,
        model.bodies,
        model.joints,
        model.floating_bases,
        model.keyframes,
        model.get_body("robot").floatingbase,
        target.mocap,
        target.mocap.body,
        model.get_link(0),
        data,
        data[1],
    ]


def take_geometry(model):
    """The geometry handles (one per shape class of the scene), height fields and a terrain scanner."""
    field = model.get_geom("field")
    return [
        model.geoms,
        field.hfield,
        model.get_hfield("steps"),
        tarvensim.TerrainScanner(field, model.get_link("frame"), [[0, 0], [1, 1]]),
        tarvensim.SceneData(model),
    ]


@pytest.mark.parametrize(
    "xml, take",
    [(ELEMENTS_XML, lambda model: []), (ELEMENTS_XML, take_elements), (GEOMETRY_SCENE, take_geometry)],
    ids=["no handles", "element handles", "geometry handles"],
)
def test_dropped_model_is_freed(xml, take):
    model = tarvensim.load_mjcf_str(xml)
    taken = take(model)
    dead = weakref.ref(model)
    del model, taken
    gc.collect()
    assert dead() is None


DEVICES_XML = """
<mujoco>
  <worldbody>
    <camera name="overview" pos="0 -3 1"/>
    <body name="arm" pos="0 0 1">
      <joint name="swing" type="hinge" axis="0 1 0"/>
      <geom type="capsule" fromto="0 0 0 0 0 -0.5" size="0.05"/>
      <site name="tip" pos="0 0 -0.5"/>
      <camera name="wrist" pos="0 -1 0"/>
    </body>
  </worldbody>
  <actuator><motor joint="swing"/></actuator>
</mujoco>
"""


def link_relatives(model):
    link = model.get_link(1)
    return [link, link.parent, link.children, link.body, link.joints, link.geoms, model.get_body("robot").links]


def stepped_data(model):
    data = tarvensim.SceneData(model, [3])
    model.step(data)
    model.step_n(data, 2)
    return [data, data[1], data.low, model.get_link(0).get_pose(data)]


def devices(model):
    cameras = model.cameras
    return [cameras, cameras["wrist"], cameras["wrist"].link, cameras[0:2], model.sites, model.get_site("tip").parent_link,
            model.actuators, model.get_actuator(0)]


def solved_chain(model):
    chain = IkChain(model, "hand")
    data = tarvensim.SceneData(model, [2])
    return [chain, chain.get_link(0), DlsSolver().solve(chain, data, [0.3, 0.0, 0.6, 0.0, 0.0, 0.0, 1.0])]


def planned(model):
    data = tarvensim.SceneData(model)
    tarvensim.forward_kinematic(model, data)
    chain = IkChain(model, "hand")
    motion_planner = planner.MotionPlanner(chain, max_iterations=10)
    goal = np.asarray(data.dof_pos, dtype=np.float32)[-7:]
    return [motion_planner, motion_planner.plan(data, planner.MotionPlanRequest(planner.JointGoal(goal)))]


# Each use takes what it holds from a fresh model; the model must be gone as soon as
# those are dropped, with the cycle collector off.
MODEL_USES = {
    "load": (ELEMENTS_XML, lambda model: []),
    "links": (ELEMENTS_XML, link_relatives),
    "bodies and floating bases": (ELEMENTS_XML, lambda model: [model.bodies, model.get_body("robot").floatingbase,
                                                                model.floating_bases]),
    "joints": (ELEMENTS_XML, lambda model: [model.joints, model.get_joint("hip").link]),
    "keyframes and mocap": (ELEMENTS_XML, lambda model: [model.keyframes, model.get_body("target").mocap.body]),
    "low view": (ELEMENTS_XML, lambda model: [model.low]),
    "stepped data": (ELEMENTS_XML, stepped_data),
    "geometry": (GEOMETRY_SCENE, lambda model: [model.geoms, model.get_geom("field").hfield, model.get_hfield(0),
                                                tarvensim.TerrainScanner(model.get_geom("field"), model.links[-1],
                                                                         [[0, 0]])]),
    "cameras, sites and actuators": (DEVICES_XML, devices),
    "IK chain": (ARM7, solved_chain),
    "planner": (ARM7, planned),
}


def load_scene(scene):
    if scene is ARM7:
        return tarvensim._load_model_from_mjcf_urdf_file(str(ARM7))
    return tarvensim.load_mjcf_str(scene)


@pytest.mark.parametrize("use", MODEL_USES)
def test_dropped_model_is_freed_without_the_collector(use):
    scene, take = MODEL_USES[use]
    gc.collect()
    gc.disable()
    try:
        model = load_scene(scene)
        taken = take(model)
        alive = weakref.ref(model)
        del model, taken
        assert alive() is None
    finally:
        gc.enable()


def test_a_handle_lives_as_long_as_it_is_held():
    model = tarvensim.load_mjcf_str(ELEMENTS_XML)
    link, joint, low = model.get_link("upper"), model.joints[0], model.low
    kept = weakref.ref(link)
    assert model.links[1] is link and joint.link is link and model.get_joint("hip") is joint and model.low is low
    del link
    assert kept() is None
    # A handle made anew answers as the dropped one did.
    assert model.get_link("upper").name == "upper" and model.joints[0].link is model.links[1]


HANDLES = {
    "link": (ELEMENTS_XML, lambda model: model.links[1]),
    "body": (ELEMENTS_XML, lambda model: model.get_body("robot")),
    "joint": (ELEMENTS_XML, lambda model: model.get_joint("hip")),
    "floating base": (ELEMENTS_XML, lambda model: model.get_floating_base(0)),
    "keyframe": (ELEMENTS_XML, lambda model: model.keyframes[0]),
    "mocap": (ELEMENTS_XML, lambda model: model.get_body("target").mocap),
    "actuator": (ELEMENTS_XML, lambda model: model.get_actuator(0)),
    "geom": (GEOMETRY_SCENE, lambda model: model.get_geom("marker")),
    "height field": (GEOMETRY_SCENE, lambda model: model.get_hfield("wide")),
}


@pytest.mark.parametrize("kind", HANDLES)
def test_held_handle_keeps_model_alive(kind):
    xml, take = HANDLES[kind]
    model = tarvensim.load_mjcf_str(xml)
    handle = take(model)
    alive = weakref.ref(model)
    del model
    gc.collect()
    model = alive()
    assert model is not None and handle.model is model
    # The model still hands out the same cached handles and still steps worlds.
    assert model.links[1] is model.links[1] and model.geoms[0] is model.geoms[0]
    assert model.actuators == [] or model.actuators[0] is model.get_actuator(0)
    if xml is GEOMETRY_SCENE:
        assert model.get_geom("marker") is model.geoms[model.get_geom_index("marker")]
    else:
        assert model.get_joint("hip") is model.joints[0]
        assert model.get_body("robot").floatingbase is model.floating_bases[0]
    data = tarvensim.SceneData(model)
    model.step(data)
    del model, data, handle
    gc.collect()
    assert alive() is None


def test_terrain_scanner_keeps_model_alive():
    model = tarvensim.load_mjcf_str(GEOMETRY_SCENE)
    scanner = tarvensim.TerrainScanner(model.get_geom("field"), model.get_link("frame"), [[0, 0], [1, 1]])
    data = tarvensim.SceneData(model, [2])
    before = scanner.scan(data)
    alive = weakref.ref(model)
    del model
    gc.collect()
    assert alive() is not None
    np.testing.assert_array_equal(scanner.scan(data), before)
    del scanner, data
    gc.collect()
    assert alive() is None


def test_body_keeps_its_floating_base_and_model():
    model = tarvensim.load_mjcf_str(ELEMENTS_XML)
    base = model.get_body("robot").floatingbase
    alive = weakref.ref(model)
    del model
    gc.collect()
    assert base.model is alive() and base.model.floating_bases[0] is base


GEOM_CLASSES = [tarvensim.GeomSphere, tarvensim.GeomCapsule, tarvensim.GeomCylinder, tarvensim.GeomCuboid,
                tarvensim.GeomEllipsoid, tarvensim.GeomPlane, tarvensim.GeomInfinitePlane, tarvensim.GeomMesh,
                tarvensim.GeomSDF, tarvensim.GeomHField]


# Run in a child: a crash in a deallocation must fail this test, not end the session.
# An object of every geometry class is freed while a weak-reference callback runs a
# collection (which must no longer see the object being freed); every geometry class is
# handed out, its handles and height-field handles are dropped one at a time with a
# collection after each drop and after every allocation, and a model outlives its last
# name through a geometry handle.
COLLECTION_PRESSURE = """
    import gc, weakref
    import tarvensim
    for cls in (getattr(tarvensim, name) for name in class_names):
        for _ in range(10):
            bare = cls.__new__(cls)
            ref = weakref.ref(bare, lambda ref: gc.collect())
            del bare
            assert ref() is None
    gc.set_threshold(1, 1, 1)
    models = []
    for round in range(3):
        for xml in scenes:
            model = tarvensim.load_mjcf_str(xml)
            data = tarvensim.SceneData(model, [2])
            handles = []
            for geom in model.geoms:
                handles += [geom, geom.get_world_aabb(data), geom.hfield, model.get_hfield(0)]
                if isinstance(geom, tarvensim.GeomHField):
                    handles.append(tarvensim.TerrainScanner(geom, model.links[-1], [[0, 0], [1, 1]]))
            kept = model.geoms[-1]
            models.append(weakref.ref(model))
            del model, geom
            while handles:
                handles.pop()
                gc.collect(0)
            assert kept.model.geoms[-1] is kept
            del kept, data
            gc.collect()
    seen = {type(geom).__name__ for xml in scenes for geom in tarvensim.load_mjcf_str(xml).geoms}
    gc.set_threshold(700, 10, 10)
    gc.collect()
    print(sorted(seen), sum(ref() is not None for ref in models))
"""


def test_geometry_handles_survive_collection_pressure(run_python):
    class_names = [cls.__name__ for cls in [tarvensim.Geom] + GEOM_CLASSES]
    preamble = f"scenes = {[GEOMETRY_SCENE, MESH_SCENE]!r}\nclass_names = {class_names!r}\n"
    result = run_python(preamble + textwrap.dedent(COLLECTION_PRESSURE))
    assert result.returncode == 0, result.stderr
    assert result.stdout.split("\n")[-2] == f"{sorted(cls.__name__ for cls in GEOM_CLASSES)} 0"


@pytest.mark.parametrize("cls", [tarvensim.Link, tarvensim.Body, tarvensim.Joint, tarvensim.FloatingBase,
                                 tarvensim.Keyframe, tarvensim.Mocap, tarvensim.SceneModel, tarvensim.Geom,
                                 tarvensim.HField, tarvensim.Actuator, tarvensim.Site] + GEOM_CLASSES)
def test_collection_passes_over_unconstructed_objects(cls):
    # An object made without its record (construction refused) holds nothing to visit.
    bare = cls.__new__(cls)
    with pytest.raises(TypeError, match="No constructor defined"):
        cls()
    gc.collect()
    assert gc.is_tracked(bare)
    del bare
    gc.collect()
