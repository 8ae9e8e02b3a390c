"""A SceneModel and the handles it hands out refer to each other; the cycle
collector frees them once the program holds none of them, and a handle the
program still holds keeps its model usable."""

import gc
import weakref

import pytest

import tarvensim
from element_scene import ELEMENTS_XML


def take_everything(model):
    """Every kind of handle, a batch of worlds and a view of one world."""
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


@pytest.mark.parametrize("take", [lambda model: [], take_everything], ids=["no handles", "every handle"])
def test_dropped_model_is_freed(take):
    model = tarvensim.load_mjcf_str(ELEMENTS_XML)
    taken = take(model)
    dead = weakref.ref(model)
    del model, taken
    gc.collect()
    assert dead() is None


HANDLES = {
    "link": lambda model: model.links[1],
    "body": lambda model: model.get_body("robot"),
    "joint": lambda model: model.get_joint("hip"),
    "floating base": lambda model: model.get_floating_base(0),
    "keyframe": lambda model: model.keyframes[0],
    "mocap": lambda model: model.get_body("target").mocap,
}


@pytest.mark.parametrize("kind", HANDLES)
def test_held_handle_keeps_model_alive(kind):
    model = tarvensim.load_mjcf_str(ELEMENTS_XML)
    handle = HANDLES[kind](model)
    alive = weakref.ref(model)
    del model
    gc.collect()
    model = alive()
    assert model is not None and handle.model is model
    # The model still hands out the same cached handles and still steps worlds.
    assert handle.model.links[1] is model.links[1] and model.get_joint("hip") is model.joints[0]
    assert model.get_body("robot").floatingbase is model.floating_bases[0]
    data = tarvensim.SceneData(model)
    model.step(data)
    del model, data, handle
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
                                 tarvensim.Keyframe, tarvensim.Mocap, tarvensim.SceneModel])
def test_collection_passes_over_unconstructed_objects(cls):
    # An object made without its record (construction refused) holds nothing to visit.
    bare = cls.__new__(cls)
    with pytest.raises(TypeError, match="No constructor defined"):
        cls()
    gc.collect()
    assert gc.is_tracked(bare)
    del bare
    gc.collect()
