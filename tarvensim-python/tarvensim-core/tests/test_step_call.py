"""The `step(data)` call: what its arguments convert from, the solver backend variable
read again at every call, and the interpreter lock let go for a step of unknown cost."""

import copy
import os
import pickle

import numpy as np
import pytest

import tarvensim
from conftest import REPO_ROOT
from other_thread import repeated_on_another_thread
from test_contact_cap import coincident

FREE_SPHERE = REPO_ROOT / "testdata" / "mjcf" / "free_sphere.xml"
BACKEND = "TARVENSIM_SOLVER_BACKEND"


class SubData(tarvensim.SceneData):
    pass


@pytest.fixture(scope="module")
def sphere():
    return tarvensim._load_model_from_mjcf_urdf_file(str(FREE_SPHERE))


def data_refusal(name):
    return f"argument 'data': '{name}' object cannot be converted to 'SceneData'"


def self_refusal(name):
    return f"descriptor 'step' for 'SceneModel' objects doesn't apply to a '{name}' object"


# (call on the model, a made SceneData and one of the model's links; its exact text).
REFUSALS = {
    "an int": (lambda m, d, link: m.step(3), data_refusal("int")),
    "None": (lambda m, d, link: m.step(None), data_refusal("NoneType")),
    "the model": (lambda m, d, link: m.step(m), data_refusal("SceneModel")),
    "a link": (lambda m, d, link: m.step(link), data_refusal("Link")),
    "the class": (lambda m, d, link: m.step(tarvensim.SceneData), data_refusal("pybind11_type")),
    "a keyword None": (lambda m, d, link: m.step(data=None), data_refusal("NoneType")),
    "self None": (lambda m, d, link: tarvensim.SceneModel.step(None, d), self_refusal("NoneType")),
    "self a SceneData": (lambda m, d, link: tarvensim.SceneModel.step(d, d), self_refusal("tarvensim.SceneData")),
    "self a link": (lambda m, d, link: tarvensim.SceneModel.step(link, d), self_refusal("tarvensim.Link")),
    "module function, the data": (lambda m, d, link: tarvensim.step(d, d),
                                  "argument 'model': 'SceneData' object cannot be converted to 'SceneModel'"),
}


@pytest.mark.parametrize("call, text", REFUSALS.values(), ids=REFUSALS.keys())
def test_a_step_of_something_else_is_refused_in_the_kits_words(sphere, call, text):
    data = tarvensim.SceneData(sphere)
    sphere.step(data)
    before = data.dof_pos.copy(), data.dof_vel.copy()
    with pytest.raises(TypeError) as caught:
        call(sphere, data, sphere.get_link(sphere.link_names[-1]))
    assert str(caught.value) == text
    # The refusal is a plain TypeError: a copy and a pickled one say the same.
    assert str(copy.copy(caught.value)) == text
    assert str(pickle.loads(pickle.dumps(caught.value))) == text
    assert np.array_equal(data.dof_pos, before[0]) and np.array_equal(data.dof_vel, before[1])


@pytest.mark.parametrize("batch", [None, [3]])
def test_an_instance_of_a_python_subclass_steps_as_its_base_does(sphere, batch):
    made = [cls(sphere) if batch is None else cls(sphere, batch) for cls in (tarvensim.SceneData, SubData)]
    for _ in range(20):
        for data in made:
            sphere.step(data)
    assert np.array_equal(made[0].dof_pos, made[1].dof_pos)
    assert np.array_equal(made[0].dof_vel, made[1].dof_vel)


def set_backend(value):
    if value is None:
        os.environ.pop(BACKEND, None)
    else:
        os.environ[BACKEND] = value


def stepped_under(model, batch, backends):
    """The state after one `step` call per item of `backends`, each call made with the
    variable set to it (None: unset); the variable is left unset."""
    data = tarvensim.SceneData(model) if batch is None else tarvensim.SceneData(model, batch)
    for value in backends:
        set_backend(value)
        model.step(data)
    set_backend(None)
    return data.dof_pos.copy(), data.dof_vel.copy()


def same(a, b):
    return all(np.array_equal(x, y) for x, y in zip(a, b))


# The sphere rests on the plane from its second step on, with three contact rows: the dense
# backend, which the automatic choice takes for them, and the sparse one end the step apart.
# (backend of the first calls, of the last call, the backend the last call must have run.)
SWITCHES = {
    "dense, then sparse": ("dense", "sparse", "sparse"),
    "sparse, then dense": ("sparse", "dense", "dense"),
    "sparse, then unset": ("sparse", None, "dense"),
    "unset, then sparse": (None, "sparse", "sparse"),
}


@pytest.mark.parametrize("batch", [None, [2]], ids=["one world", "a batch"])
@pytest.mark.parametrize("first, last, taken", SWITCHES.values(), ids=SWITCHES.keys())
def test_a_change_of_the_backend_variable_takes_effect_at_the_next_call(monkeypatch, sphere, batch, first, last,
                                                                         taken):
    monkeypatch.delenv(BACKEND, raising=False)
    settle = [first] * 5
    unchanged = stepped_under(sphere, batch, settle + [first])
    changed = stepped_under(sphere, batch, settle + [last])
    expected = stepped_under(sphere, batch, settle + [taken])
    assert same(changed, expected)
    assert not same(changed, unchanged)


def test_a_change_made_below_os_environ_is_read_too(monkeypatch, sphere):
    # os.putenv changes the process environment without os.environ knowing.
    monkeypatch.delenv(BACKEND, raising=False)
    reference = stepped_under(sphere, None, [None] * 5 + ["sparse"])
    data = tarvensim.SceneData(sphere)
    try:
        for _ in range(5):
            sphere.step(data)
        os.putenv(BACKEND, "sparse")
        sphere.step(data)
    finally:
        os.unsetenv(BACKEND)
    assert same((data.dof_pos, data.dof_vel), reference)



IN_USE_BY_STEP = "scene data is in use by a step on another thread"


@pytest.mark.parametrize("reset", [False, True], ids=["a new world", "a reset one"])
def test_a_world_with_no_step_recorded_steps_without_the_lock(reset):
    # 150 boxes in one place: a first step of some 0.2 s, every pair touching. A new world
    # and a reset one have no last step to say the next is short. Another thread finds the
    # data held by the step only if the step let the lock go: a step that keeps it holds it
    # throughout, so no number of tries would show it. A loaded host may keep the other
    # thread waiting through one step: up to five worlds are stepped.
    model = coincident(150)
    seen = []
    for _ in range(5):
        data = tarvensim.SceneData(model)
        if reset:
            model.step(data)
            data.reset(model)
        with repeated_on_another_thread(lambda: data.dof_pos, "read") as outcomes:
            model.step(data)
        seen.append(IN_USE_BY_STEP in outcomes)
        if seen[-1]:
            break
    print(f"the step seen holding the data in try {len(seen)}" if seen[-1] else "never seen")
    assert seen[-1]
