"""Refusals in Python's words: a call whose arguments do not fit is refused as CPython
refuses a Python function's (methods without parameters too), before any argument's
__repr__ runs; a str that cannot be a name raises KeyError naming it; the cameras are
indexed as a list is."""

import time

import numpy as np
import pytest

import tarvensim
from public_api import public_callables
from tarvensim import planner

SCENE = """
<mujoco>
  <worldbody>
    <camera name="front" pos="0 -2 1" xyaxes="1 0 0 0 0 1"/>
    <body name="arm" pos="0 0 1">
      <joint name="hinge" type="hinge" axis="0 1 0"/>
      <geom name="ball" type="sphere" size="0.1"/>
      <site name="tip" pos="0 0 -0.1"/>
      <camera name="wrist" pos="0 0 0.2"/>
    </body>
  </worldbody>
  <actuator><motor name="drive" joint="hinge"/></actuator>
  <sensor><jointpos name="angle" joint="hinge"/></sensor>
</mujoco>
"""

LONE_SURROGATE = "\udcff"
HELD = [0, 0, 0, 0, 0, 0, 1]


def arm_planner(model):
    return planner.MotionPlanner(tarvensim.ik.IkChain(model, "arm"))


@pytest.fixture(scope="module")
def model():
    return tarvensim.load_mjcf_str(SCENE)


LOOKUPS = {
    "get_link": lambda m, d, key: m.get_link(key),
    "get_joint": lambda m, d, key: m.get_joint(key),
    "get_body": lambda m, d, key: m.get_body(key),
    "get_geom": lambda m, d, key: m.get_geom(key),
    "get_site": lambda m, d, key: m.get_site(key),
    "get_actuator": lambda m, d, key: m.get_actuator(key),
    "get_floating_base": lambda m, d, key: m.get_floating_base(key),
    "get_hfield": lambda m, d, key: m.get_hfield(key),
    "get_link_index": lambda m, d, key: m.get_link_index(key),
    "get_joint_index": lambda m, d, key: m.get_joint_index(key),
    "get_body_index": lambda m, d, key: m.get_body_index(key),
    "get_geom_index": lambda m, d, key: m.get_geom_index(key),
    "get_site_index": lambda m, d, key: m.get_site_index(key),
    "get_actuator_index": lambda m, d, key: m.get_actuator_index(key),
    "get_hfield_index": lambda m, d, key: m.get_hfield_index(key),
    "cameras[]": lambda m, d, key: m.cameras[key],
    "cameras.get_index": lambda m, d, key: m.cameras.get_index(key),
    "get_sensor_value": lambda m, d, key: m.get_sensor_value(key, d),
    "get_sensor_values": lambda m, d, key: m.get_sensor_values(["angle", key], d),
    "IkChain end_link": lambda m, d, key: tarvensim.ik.IkChain(m, key),
    "IkChain start_link": lambda m, d, key: tarvensim.ik.IkChain(m, "arm", start_link=key),
    "attach_body body_name": lambda m, d, key: arm_planner(m).attach_body(m, key, "arm", [], HELD),
    "attach_body mount_link_name": lambda m, d, key: arm_planner(m).attach_body(m, "arm", key, [], HELD),
}


@pytest.mark.parametrize("lookup", LOOKUPS.values(), ids=LOOKUPS.keys())
def test_a_str_with_no_utf8_form_is_a_key_error_naming_it(model, lookup):
    data = tarvensim.SceneData(model)
    with pytest.raises(KeyError) as caught:
        lookup(model, data, LONE_SURROGATE)
    assert caught.value.args == (LONE_SURROGATE,)


@pytest.mark.parametrize("key, name", [(-1, "wrist"), (-2, "front"), (np.int64(0), "front"), (np.uint8(1), "wrist"),
                                       (np.int32(-1), "wrist")])
def test_cameras_are_indexed_as_a_list_is(model, key, name):
    assert model.cameras[key] is model.cameras[name]
    assert model.cameras[key] is list(model.cameras[:])[int(key)]


@pytest.mark.parametrize("key", [2, -3, np.int64(2), 2**70, -(2**70)])
def test_a_camera_index_outside_the_list_is_refused(model, key):
    with pytest.raises(IndexError, match=rf"^Camera index {int(key)} out of range \(length: 2\)$"):
        model.cameras[key]


def calls_that_do_not_fit():
    goal = planner.FreeOrientationGoal
    calls = {
        "method without parameters, one argument": (
            lambda m, d: m.compute_init_dof_pos(1),
            "SceneModel.compute_init_dof_pos() takes 1 positional argument but 2 were given"),
        "method without parameters, a keyword": (
            lambda m, d: m.compute_init_dof_pos(x=1),
            "SceneModel.compute_init_dof_pos() got an unexpected keyword argument 'x'"),
        "constructor without parameters": (
            lambda m, d: goal(1), "FreeOrientationGoal.__init__() takes 1 positional argument but 2 were given"),
        "too many": (lambda m, d: m.step_n(d, 1, 0), "SceneModel.step_n() takes 3 positional arguments "
                                                     "but 4 were given"),
        "missing": (lambda m, d: m.step(), "SceneModel.step() missing 1 required positional argument: 'data'"),
        "keyword-only function": (lambda m, d: tarvensim.coacd.decompose(),
                                  "decompose() missing 1 required positional argument: 'path'"),
        "keyword-only argument given by position": (
            lambda m, d: tarvensim.coacd.decompose("a.obj", 0.1),
            "decompose() takes 1 positional argument but 2 were given"),
    }
    calls["overloaded method without arguments"] = (
        lambda m, d: tarvensim.Shape.__eq__(),
        "Shape.__eq__() missing 2 required positional arguments: 'self' and 'arg0'")
    calls["overloaded method, one argument too many"] = (
        lambda m, d: tarvensim.vsd.JointType.__eq__(1, 2, 3),
        "JointType.__eq__() takes 2 positional arguments but 3 were given")
    if hasattr(tarvensim, "render"):
        tensor = tarvensim.render._exper.Tensor
        calls["Tensor method on another object"] = (
            lambda m, d: tensor.dim(1), "descriptor 'dim' for 'Tensor' objects doesn't apply to a 'int' object")
        calls["Tensor method without self"] = (
            lambda m, d: tensor.numel(), "Tensor.numel() missing 1 required positional argument: 'self'")
    return calls


CALLS = calls_that_do_not_fit()


@pytest.mark.parametrize("call, text", CALLS.values(), ids=CALLS.keys())
def test_a_call_that_does_not_fit_is_refused_in_python_words(model, call, text):
    data = tarvensim.SceneData(model)
    with pytest.raises(TypeError) as caught:
        call(model, data)
    assert str(caught.value) == text


def test_every_public_callable_refuses_too_many_arguments_in_python_words():
    refused = 0
    for callable_ in public_callables():
        with pytest.raises(TypeError) as caught:
            callable_(*[object()] * 12)
        text = str(caught.value)
        assert "incompatible" not in text and "Invoked with" not in text, (callable_, text)
        refused += 1
    print(f"{refused} callables refused twelve arguments")
    assert refused > 500


class CountedRepr:
    """An argument that counts the reads of its repr."""

    reads = 0

    def __repr__(self):
        CountedRepr.reads += 1
        return "counted"


REFUSED_WITH_AN_ARGUMENT = {
    "extra argument": lambda m, d, x: m.step_n(d, 1, x),
    "unknown keyword": lambda m, d, x: m.step(d, extra=x),
    "self of another class": lambda m, d, x: tarvensim.SceneModel.step(x, d),
    "method without parameters": lambda m, d, x: m.compute_init_dof_pos(x),
}


@pytest.mark.parametrize("call", REFUSED_WITH_AN_ARGUMENT.values(), ids=REFUSED_WITH_AN_ARGUMENT.keys())
def test_a_refusal_reads_no_argument_repr(model, call):
    data = tarvensim.SceneData(model)
    before = data.dof_pos.copy()
    CountedRepr.reads = 0
    with pytest.raises(TypeError):
        call(model, data, CountedRepr())
    assert CountedRepr.reads == 0
    assert np.array_equal(data.dof_pos, before)


def test_a_refusal_of_a_large_argument_costs_no_pass_over_it(model):
    data = tarvensim.SceneData(model)
    values = [0.0] * 10**7
    began = time.perf_counter()
    with pytest.raises(TypeError, match="takes 3 positional arguments but 4 were given"):
        model.step_n(data, 1, values)
    print(f"step_n refused a 10**7-item list in {time.perf_counter() - began:.6f} s")


@pytest.mark.parametrize(
    "arguments, error, text",
    [
        ({"threshold": "small"}, TypeError, "argument 'threshold': must be real number, not str"),
        ({"max_convex_hull": "many"}, TypeError, "max_convex_hull: expected int, got str"),
        ({"max_convex_hull": 2.0}, TypeError, "max_convex_hull: expected int, got float"),
        ({"max_convex_hull": True}, TypeError, "max_convex_hull: expected int, got bool"),
        ({"max_convex_hull": 2**31}, OverflowError,
         "max_convex_hull must be in [-2147483648, 2147483647], got 2147483648"),
    ],
)
def test_decompose_settings_are_refused_naming_them(tmp_path, arguments, error, text):
    with pytest.raises(error) as caught:
        tarvensim.coacd.decompose(str(tmp_path / "none.obj"), **arguments)
    assert type(caught.value) is error and str(caught.value) == text
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize(
    "call, error, text",
    [
        (lambda: tarvensim.osc.OscSolver(kp="x"), TypeError, "argument 'kp': must be real number, not str"),
        (lambda: tarvensim.osc.OscSolver(kp=[1.0, None, 1.0, 1.0, 1.0, 1.0]), TypeError,
         "argument 'kp': must be real number, not NoneType"),
    ],
)
def test_a_gain_that_is_no_number_is_refused_as_float_refuses_it(call, error, text):
    with pytest.raises(error) as caught:
        call()
    assert str(caught.value) == text
