"""A SceneModel and the handles it hands out refer to each other; the cycle
collector frees them once the program holds none of them, and a handle the
program still holds keeps its model usable."""

import gc
import textwrap
import weakref

import numpy as np
import pytest

import tarvensim
from element_scene import ELEMENTS_XML
from geometry_scene import GEOMETRY_SCENE, MESH_SCENE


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
