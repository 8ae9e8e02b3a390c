"""An instance made by `__new__` without a successful `__init__` has no C++ value:
every call refuses it with TypeError and reads nothing of it."""

import gc
import os
import sys

import numpy as np
import pytest

import tarvensim


class SubData(tarvensim.SceneData):
    pass


def bare(cls):
    return cls.__new__(cls)


def after_failed_init(cls):
    instance = cls.__new__(cls)
    with pytest.raises(TypeError):
        instance.__init__()
    return instance


MAKERS = {"bare": bare, "failed __init__": after_failed_init}

NOT_DATA = "argument 'data': 'SceneData' object is not initialized (no constructor made it)"
NOT_MODEL = "argument 'model': 'SceneModel' object is not initialized (no constructor made it)"

# (class made unmade, call on the model, a made SceneData and the unmade instance, exact text or None
# where pybind11's own refusal of an argument's type words it).
CASES = {
    "step": (tarvensim.SceneData, lambda m, d, u: m.step(u), NOT_DATA),
    "step keyword": (tarvensim.SceneData, lambda m, d, u: m.step(data=u), NOT_DATA),
    "step_n": (tarvensim.SceneData, lambda m, d, u: m.step_n(u, 2), NOT_DATA),
    "module step": (tarvensim.SceneData, lambda m, d, u: tarvensim.step(m, u), NOT_DATA),
    "subclass step": (SubData, lambda m, d, u: m.step(u), "argument 'data': 'SubData' object is not initialized (no constructor made it)"),
    "dof_pos": (tarvensim.SceneData, lambda m, d, u: u.dof_pos, None),
    "low": (tarvensim.SceneData, lambda m, d, u: u.low, None),
    "set_dof_vel": (tarvensim.SceneData, lambda m, d, u: u.set_dof_vel(np.zeros(m.num_dof_vel, np.float32)), None),
    "model step": (tarvensim.SceneModel, lambda m, d, u: u.step(d),
                   "descriptor 'step' for 'SceneModel' objects doesn't apply to a 'tarvensim.SceneModel' object"),
    "model step_n": (tarvensim.SceneModel, lambda m, d, u: u.step_n(d, 2),
                     "descriptor 'step_n' for 'SceneModel' objects doesn't apply to a 'tarvensim.SceneModel' object"),
    "module step of model": (tarvensim.SceneModel, lambda m, d, u: tarvensim.step(u, d), NOT_MODEL),
    "num_links": (tarvensim.SceneModel, lambda m, d, u: u.num_links, None),
    "links": (tarvensim.SceneModel, lambda m, d, u: u.links, None),
    "options": (tarvensim.SceneModel, lambda m, d, u: u.options.timestep, None),
}


@pytest.mark.parametrize("make", MAKERS.values(), ids=MAKERS.keys())
@pytest.mark.parametrize("cls, call, text", CASES.values(), ids=CASES.keys())
def test_an_unmade_instance_is_refused(pendulum, make, cls, call, text):
    data = tarvensim.SceneData(pendulum)
    before = data.dof_pos
    with pytest.raises(TypeError) as caught:
        call(pendulum, data, make(cls))
    if text is not None:
        assert str(caught.value) == text
    assert np.array_equal(data.dof_pos, before)


@pytest.mark.parametrize("cls", [tarvensim.SceneData, SubData])
def test_an_instance_made_in_two_calls_steps(pendulum, cls):
    # __new__, a refused call, then a successful __init__: an instance like any other.
    reference = tarvensim.SceneData(pendulum)
    data = after_failed_init(cls)
    with pytest.raises(TypeError):
        pendulum.step(data)
    data.__init__(pendulum)
    pendulum.step(data)
    pendulum.step(reference)
    assert np.array_equal(data.dof_pos, reference.dof_pos)


def test_every_bound_function_and_property_refuses_every_unmade_instance(run_python):
    # In a child: a conversion that read the missing value could end the process.
    tests = os.path.dirname(__file__)
    result = run_python("import unmade_walk; print(*unmade_walk.walk())",
                        env={"PYTHONPATH": os.pathsep.join([tests] + sys.path)})
    assert result.returncode == 0, result.stderr
    classes, function_calls, attribute_calls = map(int, result.stdout.split())
    print(classes, "unmade classes,", function_calls, "function calls,", attribute_calls, "attribute calls")
    assert classes >= 100 and function_calls >= 100_000 and attribute_calls >= 500


def test_an_unmade_instance_stays_unmade_in_its_finalizer_and_after_it(pendulum):
    # A collection clears the weak references of a cycle before its finalizers run, which
    # may use the instance and keep it alive. (The class is made here: a walk of the
    # module's subclasses in another test would meet it otherwise.)
    finalized, resurrected = [], []

    class DataWithFinalizer(tarvensim.SceneData):
        def __del__(self):
            try:
                self.dof_pos
            except TypeError as error:
                finalized.append(str(error))
                resurrected.append(self)

    instance = DataWithFinalizer.__new__(DataWithFinalizer)
    instance.cycle = instance
    del instance
    gc.collect()
    assert finalized == ["'DataWithFinalizer' object is not initialized (no constructor made it)"]
    kept = resurrected.pop()
    with pytest.raises(TypeError, match=r"^argument 'data': 'DataWithFinalizer' object is not initialized"):
        pendulum.step(kept)
    del kept.cycle, kept
    gc.collect()


def test_objects_handed_out_where_unmade_ones_died_are_not_refused(pendulum):
    # Objects the module hands out take the memory of unmade ones that died: none is
    # taken for one of them.
    freed = set()
    for _ in range(200):
        bare = tarvensim.Link.__new__(tarvensim.Link)
        freed.add(id(bare))
        del bare
    links = [pendulum.get_link(name) for _ in range(100) for name in pendulum.link_names]
    assert all(isinstance(link.name, str) for link in links)
    print(sum(id(link) in freed for link in links), "of", len(links), "in the memory of unmade links")


def test_a_scene_descriptor_enumeration_makes_no_object_from_python():
    cls = tarvensim.vsd.BiasType
    for make in (lambda: cls.__new__(cls), cls):
        with pytest.raises(TypeError, match="^No constructor defined for BiasType$"):
            make()
