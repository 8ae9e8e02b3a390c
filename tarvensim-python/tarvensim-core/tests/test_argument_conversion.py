"""Array arguments under hostile values: every list is read once (an item's own
conversion cannot change what was checked), lists that contain themselves are refused
at once, an array read in place cannot be resized while the call reads it, and no
class can be copied or pickled, every protocol refused in Python's words."""

import os
import pickle
import signal
import subprocess
import sys
import textwrap
import time

import numpy as np
import pytest

import tarvensim
from element_scene import ELEMENTS_XML, NUM_WORLDS
from hang_limit import hang_limit
from tarvensim import vsd
from tarvensim.ik import DlsSolver
from test_user_mistakes import Env

STATES = ("dof_pos", "dof_vel", "actuator_ctrls")


@pytest.fixture(scope="module")
def env():
    return Env()


def init_rows(e, worlds):
    rows = e.scene.compute_init_dof_pos()
    return [rows.tolist()] * worlds if worlds else rows.tolist()


# Every call given one array argument built by `make(rows)` from a valid value as
# nested lists: (label, argument name, the valid value, the call).
CALLS = [
    ("set_dof_vel", "dof_vel", lambda e: [[0.0] * 17] * NUM_WORLDS, lambda e, v: e.data.set_dof_vel(v)),
    ("set_dof_pos", "dof_pos", lambda e: init_rows(e, NUM_WORLDS), lambda e, v: e.data.set_dof_pos(v, e.scene)),
    ("reset dof_pos", "dof_pos", lambda e: init_rows(e, NUM_WORLDS),
     lambda e, v: e.data.reset(e.scene, v, np.zeros((NUM_WORLDS, 17), np.float32))),
    ("reset dof_vel of one world", "dof_vel", lambda e: [0.0] * 17,
     lambda e, v: e.one.reset(e.scene, e.scene.compute_init_dof_pos(), v)),
    ("gravity", "gravity", lambda e: [0.0, 0.0, -9.0], lambda e, v: e.scene.set_gravity_override(e.data, v)),
    ("floating base translation", "translation", lambda e: [[0.0, 0.0, 1.0]] * NUM_WORLDS,
     lambda e, v: e.scene.floating_bases[0].set_translation(e.data, v)),
    ("actuator ctrl", "ctrl", lambda e: [0.5] * NUM_WORLDS, lambda e, v: e.scene.actuators[0].set_ctrl(e.data, v)),
    ("joint position", "position", lambda e: [[0.0, 0.0, 0.0, 1.0]] * NUM_WORLDS,
     lambda e, v: e.scene.get_joint("knee").set_dof_pos(e.data, v)),
    ("link force", "force", lambda e: [[0.0, 0.0, 1.0]] * NUM_WORLDS,
     lambda e, v: e.scene.get_link("robot").add_external_force(e.data, v)),
    ("principal moments", "principal_moments", lambda e: [[0.1, 0.1, 0.1]] * NUM_WORLDS,
     lambda e, v: e.scene.get_link("robot").set_principal_inertia_override(e.data, v, [[0.0, 0.0, 0.0, 1.0]] * NUM_WORLDS)),
    ("mass", "mass", lambda e: [2.0] * NUM_WORLDS, lambda e, v: e.scene.get_link("robot").set_mass_override(e.data, v)),
    ("IK target", "target_pose", lambda e: [0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0],
     lambda e, v: DlsSolver().solve(e.chain, e.kinematic, v)),
]

VSD_FIELDS = [
    ("camera position", vsd.Camera, "position", [1.0, 2.0, 3.0]),
    ("joint axis", vsd.Joint, "axis", [0.0, 0.0, 1.0]),
    ("mesh vertices", vsd.MeshData, "vertices", [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0]]),
]


def twin_of(e):
    """New worlds holding the state of the element worlds."""
    twin = tarvensim.SceneData(e.scene, [NUM_WORLDS])
    twin.reset(e.scene, e.data.dof_pos, e.data.dof_vel)
    twin.actuator_ctrls = e.data.actuator_ctrls
    return twin


def assert_changed_nothing(e, twin, one_before):
    for data in (e.data, twin):
        e.scene.step(data)
    for state in STATES:
        np.testing.assert_array_equal(getattr(e.data, state), getattr(twin, state), err_msg=state)
        np.testing.assert_array_equal(getattr(e.one, state), one_before[state], err_msg=state)


def refused(e, call, value, error, message):
    """Runs a call that must be refused with `error` and `message`, leaving every world as it was."""
    e.data.reset(e.scene)
    e.one.reset(e.scene)
    twin = twin_of(e)
    one_before = {state: getattr(e.one, state) for state in STATES}
    start = time.perf_counter()
    with hang_limit(60), pytest.raises(error) as raised:
        call(e, value)
    print(f"refused in {time.perf_counter() - start:.6f} s")
    assert str(raised.value) == message
    assert_changed_nothing(e, twin, one_before)


def containing_itself(valid):
    rows = list(valid)
    rows.append(rows)
    return rows


def containing_each_other(valid):
    first, second = list(valid), list(valid)
    first.append(second)
    second.append(first)
    return first


def containing_itself_deeper(valid):
    inner = [list(valid)]
    outer = [inner]
    inner.append(outer)
    return outer


@pytest.mark.parametrize("shape", [containing_itself, containing_each_other, containing_itself_deeper],
                         ids=lambda f: f.__name__)
@pytest.mark.parametrize("label, name, valid, call", CALLS, ids=[c[0] for c in CALLS])
def test_a_list_that_contains_itself_is_refused_at_once(env, label, name, valid, call, shape):
    refused(env, call, shape(valid(env)), ValueError, f"{name}: a list that contains itself holds no numbers")


class Rewrites:
    """A number whose conversion puts `replacement` into its list at `index`."""

    def __init__(self, items, index, replacement):
        self.items, self.index, self.replacement = items, index, replacement

    def __float__(self):
        self.items[self.index] = self.replacement
        return 0.0


def first_row(value):
    """The innermost list of the first item of `value` (a list of numbers)."""
    while isinstance(value[0], list):
        value = value[0]
    return value


@pytest.mark.parametrize("replacement", ["7.5", b"2.5", None], ids=repr)
@pytest.mark.parametrize("label, name, valid, call", CALLS, ids=[c[0] for c in CALLS])
def test_an_item_cannot_rewrite_a_later_one_into_text(env, label, name, valid, call, replacement):
    value = [list(row) for row in valid(env)] if isinstance(valid(env)[0], list) else list(valid(env))
    row = first_row(value)
    row[0] = Rewrites(row, len(row) - 1, replacement)
    refused(env, call, value, TypeError, f"argument '{name}': must be real number, not {type(replacement).__name__}")


@pytest.mark.parametrize("given", [["1.5", "2", "3"], [b"1.5", b"2", b"3"], [None] * 3, [1.0, "2", 3.0]], ids=repr)
@pytest.mark.parametrize("label, cls, field, valid", VSD_FIELDS, ids=[f[0] for f in VSD_FIELDS])
def test_drafts_refuse_text_as_every_argument_does(label, cls, field, valid, given):
    draft = cls()
    setattr(draft, field, valid)
    before = np.array(getattr(draft, field))
    value = [given] * len(valid) if isinstance(valid[0], list) else given
    bad = next(item for item in given if not isinstance(item, float))
    with pytest.raises(TypeError) as raised:
        setattr(draft, field, value)
    assert str(raised.value).endswith(f"$.{field}: TypeError: must be real number, not {type(bad).__name__}")
    np.testing.assert_array_equal(getattr(draft, field), before)


@pytest.mark.parametrize("label, cls, field, valid", VSD_FIELDS, ids=[f[0] for f in VSD_FIELDS])
def test_drafts_take_numbers_as_before(label, cls, field, valid):
    draft = cls()
    for given in (valid, tuple(valid), np.array(valid, np.float64), np.array(valid, np.int32)):
        setattr(draft, field, given)
        np.testing.assert_array_equal(getattr(draft, field), np.array(valid, np.float32))


# Calls whose first array is read in place and whose later argument converts a list.
IN_PLACE = [
    ("batched reset", lambda e: e.scene.compute_init_dof_pos()[None].repeat(NUM_WORLDS, 0),
     lambda e, held, later: e.data.reset(e.scene, held, later), lambda: [[0.5] * 17] * NUM_WORLDS),
    ("reset of one world", lambda e: e.scene.compute_init_dof_pos(),
     lambda e, held, later: e.one.reset(e.scene, held, later), lambda: [0.5] * 17),
    ("principal inertia", lambda e: np.full((NUM_WORLDS, 3), 0.25, np.float32),
     lambda e, held, later: e.scene.get_link("robot").set_principal_inertia_override(e.data, held, later),
     lambda: [[0.0, 0.0, 0.0, 1.0]] * NUM_WORLDS),
]


class Resizes:
    """A number whose conversion tries to shrink `array` in place, keeping what NumPy said."""

    def __init__(self, array, value):
        self.array, self.value, self.refusal = array, value, None

    def __float__(self):
        try:
            self.array.resize(1, refcheck=False)
        except ValueError as error:
            self.refusal = error
        return self.value


@pytest.mark.parametrize("label, held, call, later", IN_PLACE, ids=[c[0] for c in IN_PLACE])
def test_an_array_read_in_place_cannot_be_resized_during_the_call(env, label, held, call, later):
    # The call with the resize attempted gives what the same call gives without it.
    results = []
    for attempt in (False, True):
        env.data.reset(env.scene)
        env.one.reset(env.scene)
        array = held(env).astype(np.float32)
        before = array.copy()
        value = later()
        row = first_row(value)
        row[0] = Resizes(array, row[0]) if attempt else row[0]
        call(env, array, value)
        if attempt:
            assert isinstance(row[0].refusal, ValueError)
        np.testing.assert_array_equal(array, before)
        for data in (env.data, env.one):
            env.scene.step(data)
        results.append([getattr(data, state) for data in (env.data, env.one) for state in STATES])
    for plain, attempted in zip(*results):
        np.testing.assert_array_equal(plain, attempted)
    # Once the call has returned the array is the caller's again.
    array.resize(1, refcheck=False)
    assert array.shape == (1,)


# Seconds from the sender's start to the signal: the shortest may land it before the call
# has entered the walk (its arguments still being taken), the longest well inside it.
SIGNAL_DELAYS = [0.0, 0.001, 0.01, 0.1, 0.3]


@pytest.mark.parametrize("delay", SIGNAL_DELAYS)
def test_ctrl_c_interrupts_a_long_walk(env, interpreter_interrupt_handler, delay):
    # 2**30 rows of one list after a row of another length: nothing cyclic, nothing
    # kept once the rows differ, only long to read. The signal comes from another
    # process: no Python thread runs while the walk holds the interpreter lock.
    rows = [0.0] * 17
    for _ in range(30):
        rows = [rows, rows]
    value = [[0.0] * 17, rows]
    before = env.data.dof_vel
    start = time.perf_counter()
    sender = None
    try:
        with hang_limit(60), pytest.raises(KeyboardInterrupt):
            sender = subprocess.Popen(["/bin/sh", "-c", f"sleep {delay}; kill -INT {os.getpid()}"])
            env.data.set_dof_vel(value)
    finally:
        if sender is not None:
            sender.wait()
    print(f"interrupted after {time.perf_counter() - start:.3f} s")
    np.testing.assert_array_equal(env.data.dof_vel, before)


class SignalInside:
    """A sequence of three numbers (or a number) whose own code takes a SIGINT once: the
    signal's handler runs inside the method `during`, as when Ctrl-C comes while it
    runs, and raises KeyboardInterrupt there."""

    def __init__(self, during):
        self.during = during

    def signal_here(self, name, result):
        if name == self.during:
            self.during = None
            signal.raise_signal(signal.SIGINT)
            for _ in range(2):  # the handler runs at this loop's first turn
                pass
        return result

    def __len__(self):
        return self.signal_here("__len__", 3)

    def __getitem__(self, index):
        if index >= 3:
            raise IndexError(index)
        return self.signal_here("__getitem__", 0.0)

    def __float__(self):
        return self.signal_here("__float__", 0.0)

    def __repr__(self):
        return self.signal_here("__repr__", "SignalInside()")


# (a call that converts the value, the method of it the signal comes in). Each conversion
# asks the value a question (has it a length, a float value, a repr for the refusal's
# text): the answer is KeyboardInterrupt, not "no".
SIGNALLED_CONVERSIONS = {
    "DisjointIndices, asked for a mask": (lambda e, v: tarvensim.DisjointIndices(v), "__len__"),
    "data.get, a mask or indices": (lambda e, v: e.data.get(v), "__len__"),
    "a list of names": (lambda e, v: e.scene.get_sensor_values(v, e.data), "__len__"),
    "gravity": (lambda e, v: setattr(e.scene.options, "gravity", v), "__len__"),
    "gravity, an item": (lambda e, v: setattr(e.scene.options, "gravity", v), "__getitem__"),
    "a timestep": (lambda e, v: setattr(e.scene.options, "timestep", v), "__float__"),
    "a dict's key, named in the refusal": (lambda e, v: setattr(vsd.AssetSpecs(), "materials", {v: None}), "__repr__"),
}


@pytest.mark.parametrize("call, during", SIGNALLED_CONVERSIONS.values(), ids=SIGNALLED_CONVERSIONS.keys())
def test_a_signal_during_a_conversion_ends_the_call(env, interpreter_interrupt_handler, call, during):
    options = env.scene.options
    before = list(options.gravity), options.timestep, env.data.dof_pos, env.data.dof_vel
    with pytest.raises(KeyboardInterrupt):
        call(env, SignalInside(during))
    assert (list(options.gravity), options.timestep) == before[:2]
    np.testing.assert_array_equal(env.data.dof_pos, before[2])
    np.testing.assert_array_equal(env.data.dof_vel, before[3])


PICKLE_CHILD = textwrap.dedent("""
    import copy, importlib, pickle, sys
    import tarvensim
    from element_scene import ELEMENTS_XML
    from tarvensim.ik import DlsSolver
    from unmade_walk import own_classes

    modules = [tarvensim] + [importlib.import_module("tarvensim." + name)
                             for name in ("coacd", "vsd", "low", "ik", "osc", "planner")]
    # Every class under pybind11's common base once the module is loaded, those in no
    # namespace (nested, or only returned) included, refuses on its own.
    base = tarvensim.SceneModel.__mro__[1]
    own = own_classes()
    for cls in own:
        for name in ("__reduce__", "__reduce_ex__"):
            assert vars(cls)[name].__doc__ == "Refuses: the object cannot be pickled.", (cls, name)
    model = tarvensim.load_mjcf_str(ELEMENTS_XML)
    data = tarvensim.SceneData(model, [2])
    instances = [model, data, data.low, model.get_link("robot"), model.get_joint("knee"), model.actuators[0],
                 model.options, model.floating_bases[0], DlsSolver()]
    for module in modules:
        for name in dir(module):
            cls = getattr(module, name)
            if not isinstance(cls, type) or issubclass(cls, BaseException):
                continue
            try:
                instances.append(cls.__new__(cls))
            except TypeError:
                pass
    checks = 0
    for x in instances:
        calls = [lambda p=p: pickle.dumps(x, p) for p in range(6)]
        calls += [x.__reduce__, lambda: copy.copy(x), lambda: copy.deepcopy(x)]
        calls += [lambda p=p: x.__reduce_ex__(p) for p in range(6)]
        for call in calls:
            try:
                call()
            except TypeError as error:
                assert "cannot pickle" in str(error), (type(x), error)
                checks += 1
            else:
                raise AssertionError(f"{type(x)} was pickled")
    assert type(data).__mro__[1] is base
    try:
        base(data)
    except TypeError as error:
        assert str(error) == "cannot create 'pybind11_object' instances", error
    try:
        type("Derived", (base,), {})
    except TypeError as error:
        assert str(error) == "type 'pybind11_object' is not an acceptable base type", error
    else:
        raise AssertionError("a class statement derived from pybind11's base")
    print(len(own), "classes")
    print(len(instances), checks)
""")


def test_no_class_can_be_pickled_or_copied():
    tests = os.path.dirname(__file__)
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([tests] + sys.path))
    child = subprocess.run([sys.executable, "-c", PICKLE_CHILD], capture_output=True, text=True, env=env, timeout=300)
    assert child.returncode == 0, child.stderr
    instances, checks = map(int, child.stdout.split()[-2:])
    print(child.stdout.splitlines()[-2], f"{instances} objects, {checks} refusals")
    assert instances > 100 and checks == instances * 15


def test_the_refusal_names_the_class(env):
    for x, name in ((env.data, "tarvensim.SceneData"), (env.scene, "tarvensim.SceneModel")):
        for p in (0, 1, 5):
            with pytest.raises(TypeError, match=rf"^cannot pickle '{name}' object$"):
                pickle.dumps(x, p)
