"""An instance's class is not replaced by assigning `__class__`: every class the module
binds lays its instances out alike, so Python would let one class's C++ value be read,
and destroyed, as another's."""

import pytest

import tarvensim


class SubData(tarvensim.SceneData):
    pass


# (the instance, the class assigned, the refusal)
CASES = {
    "link as model": (lambda m: m.links[0], tarvensim.SceneModel,
                      "__class__ assignment: 'tarvensim.Link' object layout differs from 'tarvensim.SceneModel'"),
    "data as model": (lambda m: tarvensim.SceneData(m), tarvensim.SceneModel,
                      "__class__ assignment: 'tarvensim.SceneData' object layout differs from 'tarvensim.SceneModel'"),
    "subclass as its base": (lambda m: SubData(m), tarvensim.SceneData,
                             "__class__ assignment: 'SubData' object layout differs from 'tarvensim.SceneData'"),
    "base as a subclass": (lambda m: tarvensim.SceneData(m), SubData,
                           "__class__ assignment: 'tarvensim.SceneData' object layout differs from 'SubData'"),
    "not a class": (lambda m: m.links[0], 3, "__class__ must be set to a class, not 'int' object"),
}


@pytest.mark.parametrize("make, cls, text", CASES.values(), ids=CASES.keys())
def test_another_class_is_refused_and_the_instance_keeps_its_own(pendulum, make, cls, text):
    instance = make(pendulum)
    before = type(instance)
    with pytest.raises(TypeError) as caught:
        instance.__class__ = cls
    assert str(caught.value) == text
    assert type(instance) is before and instance.__class__ is before and isinstance(instance, before)
    with pytest.raises(TypeError, match="^can't delete __class__ attribute$"):
        del instance.__class__


def test_its_own_class_may_be_assigned(pendulum):
    data = tarvensim.SceneData(pendulum)
    data.__class__ = tarvensim.SceneData
    pendulum.step(data)
    assert type(data) is tarvensim.SceneData
