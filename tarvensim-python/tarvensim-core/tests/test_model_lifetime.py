"""A SceneModel and the handles it hands out refer to each other; the cycle
collector frees them once the program holds none of them, and a handle the
program still holds keeps its model usable."""

import gc
import weakref

import numpy as np
import pytest

import tarvensim
from element_scene import ELEMENTS_XML
from geometry_scene import GEOMETRY_SCENE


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


@pytest.mark.parametrize("cls", [tarvensim.Link, tarvensim.Body, tarvensim.Joint, tarvensim.FloatingBase,
                                 tarvensim.Keyframe, tarvensim.Mocap, tarvensim.SceneModel, tarvensim.Geom,
                                 tarvensim.GeomSphere, tarvensim.HField, tarvensim.Actuator, tarvensim.Site])
def test_collection_passes_over_unconstructed_objects(cls):
    # An object made without its record (construction refused) holds nothing to visit.
    bare = cls.__new__(cls)
    with pytest.raises(TypeError, match="No constructor defined"):
        cls()
    gc.collect()
    assert gc.is_tracked(bare)
    del bare
    gc.collect()
