"""The submodule tarvensim.low: its import, and the LowData / LowSceneModel
objects that SceneData and SceneModel hand out."""

import gc
import importlib
import sys
import weakref

import pytest

import tarvensim
from tarvensim import SceneData


def test_low_imports_by_dotted_name():
    import tarvensim.low
    from tarvensim.low import LowData, LowSceneModel

    assert importlib.import_module("tarvensim.low") is tarvensim.low
    assert sys.modules["tarvensim.low"] is tarvensim.low
    assert tarvensim.low.LowData is LowData and tarvensim.low.LowSceneModel is LowSceneModel
    assert LowData.__module__ == "tarvensim.low"


def test_low_imports_first_in_a_fresh_interpreter(run_python):
    result = run_python(
        """
        import tarvensim.low
        from tarvensim.low import LowData
        import tarvensim
        print(tarvensim.low.LowData is LowData, tarvensim.__dict__["low"] is tarvensim.low)
        """
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["True", "True"]


def test_low_is_registered_after_every_class():
    names = list(vars(tarvensim))
    low = names.index("low")
    classes = [name for name, value in vars(tarvensim).items() if isinstance(value, type)]
    assert {"SceneModel", "SceneData", "Link", "DisjointIndices"} <= set(classes)
    assert all(names.index(name) < low for name in classes)


def test_every_view_returns_the_low_data_of_the_outermost_data(pendulum):
    from tarvensim.low import LowData

    data = SceneData(pendulum, batch=[3])
    low = data.low
    assert isinstance(low, LowData)
    assert data.low is low
    assert data[0].low is low and data.get(2).low is low
    assert data[[True, False, True]].low is low
    assert data[[True, True, False]][1].low is low
    assert SceneData(pendulum).low is not low
    # Running the constructor again on a made object changes nothing.
    data.__init__(pendulum, batch=[2])
    assert data.low is low and data.shape == (3,)


def test_scene_model_low_is_made_once(pendulum, humanoid):
    from tarvensim.low import LowSceneModel

    assert isinstance(pendulum.low, LowSceneModel)
    assert pendulum.low is pendulum.low
    assert humanoid.low is not pendulum.low


@pytest.mark.parametrize("name", ["LowData", "LowSceneModel"])
@pytest.mark.parametrize("args", [(), (1,)])
def test_low_classes_have_no_constructor(name, args):
    cls = getattr(tarvensim.low, name)
    with pytest.raises(TypeError) as caught:
        cls(*args)
    assert str(caught.value) == f"No constructor defined for {name}"


def test_low_data_keeps_its_scene_data_alive(pendulum):
    data = SceneData(pendulum, batch=[2])
    alive = weakref.ref(data)
    low = data.low
    view = data[1]
    del data
    gc.collect()
    assert alive() is not None and alive().low is low
    del low
    gc.collect()
    # The view reaches the outermost data through its LowData.
    assert alive() is not None
    assert view.low.__class__.__name__ == "LowData"
    del view
    gc.collect()
    assert alive() is None


class DataSubclass(SceneData):
    pass


@pytest.mark.parametrize("cls", [SceneData, DataSubclass])
def test_unreferenced_scene_data_is_freed(pendulum, cls):
    # Collections while the object is made visit it half-built.
    threshold = gc.get_threshold()
    gc.set_threshold(1, 1, 1)
    try:
        data = cls(pendulum, batch=[2])
        view = data[1]
    finally:
        gc.set_threshold(*threshold)
    assert view.low is data.low
    alive = weakref.ref(data)
    del data, view
    gc.collect()
    assert alive() is None


# Ways of using a batch before letting it go: each leaves no reference cycle behind.
USES = {
    "made": lambda model, data: None,
    "low read": lambda model, data: data.low,
    "view's low": lambda model, data: data[[True, False, True]][1].low.get_debug_constraints,
    "stepped": lambda model, data: model.step_n(data, 2),
    "reset from a view": lambda model, data: data[0].reset(model),
}


@pytest.mark.parametrize("use", USES)
def test_a_dropped_batch_and_its_low_data_are_freed_without_the_collector(pendulum, use):
    gc.collect()
    gc.disable()
    try:
        refs = []
        for _ in range(20):
            data = SceneData(pendulum, batch=[3])
            refs += [weakref.ref(data), weakref.ref(data[1]), weakref.ref(data.low)]
            USES[use](pendulum, data)
            del data
        alive = sum(ref() is not None for ref in refs)
    finally:
        gc.enable()
    assert alive == 0


def test_collider_shape_and_integration_type():
    from tarvensim.low import ColliderShape, IntegrationType

    members = ["Sphere", "Cylinder", "Capsule", "Cuboid", "Ellipsoid", "InfinitePlane", "HField", "ConvexHull", "Sdf"]
    assert ColliderShape.type_names() == [
        "sphere", "cylinder", "capsule", "cuboid", "ellipsoid", "infiniteplane", "hfield", "convexhull", "sdf"]
    for value, name in enumerate(members):
        member = getattr(ColliderShape, name)
        assert int(member) == value and repr(member) == str(member) == f"ColliderShape.{name}"
    assert ColliderShape.types()[7] == ColliderShape.ConvexHull == 7
    # The shared values name the same shapes; from 7 on the runtime kinds differ from the source kinds.
    assert int(ColliderShape.HField) == int(tarvensim.Shape.HField)
    assert ColliderShape.ConvexHull != tarvensim.Shape.Mesh
    for value, name in enumerate(["Explicit", "ImplicitVelocity", "Implicit"]):
        member = getattr(IntegrationType, name)
        assert int(member) == value and repr(member) == f"IntegrationType.{name}" and member == value
    assert not hasattr(IntegrationType, "types")
    for cls, member in ((ColliderShape, ColliderShape.Sphere), (IntegrationType, IntegrationType.Explicit)):
        with pytest.raises(TypeError, match=f"No constructor defined for {cls.__name__}"):
            cls()
        with pytest.raises(TypeError):
            hash(member)
