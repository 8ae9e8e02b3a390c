"""Input conversions and direct methods of the binding kit, called through the kit_probe test module."""

import builtins
import functools
import pydoc
import sys

import numpy as np
import pytest


@pytest.fixture
def kit(fixture_library):
    sys.path.insert(0, str(fixture_library))
    try:
        import kit_probe
    finally:
        sys.path.remove(str(fixture_library))
    return kit_probe


def test_u32_array_is_borrowed_not_copied(kit):
    pairs = np.array([[0, 1], [2, 3]], dtype=np.uint32)
    assert kit.u32_input(pairs) is pairs
    assert kit.u32_values(pairs) == [0, 1, 2, 3]
    # Any strides are taken as they are; the values are read in C order.
    column = pairs[:, 0]
    assert kit.u32_input(column) is column
    assert kit.u32_values(column) == [0, 2]
    assert kit.u32_values(pairs.T) == [0, 2, 1, 3]


@pytest.mark.parametrize(
    "value, message",
    [
        (np.zeros((3, 2), dtype=np.int64), "pairs: expected a numpy.ndarray of uint32, got numpy.ndarray of int64"),
        (np.zeros(2, dtype=np.uint64), "pairs: expected a numpy.ndarray of uint32, got numpy.ndarray of uint64"),
        (np.zeros(2, dtype=np.int32), "pairs: expected a numpy.ndarray of uint32, got numpy.ndarray of int32"),
        (np.zeros(2, dtype=">u4"), "pairs: expected a numpy.ndarray of uint32, got numpy.ndarray of >u4"),
        ([0, 1], "pairs: expected a numpy.ndarray of uint32, got list"),
        ((0, 1), "pairs: expected a numpy.ndarray of uint32, got tuple"),
        (np.uint32(1), "pairs: expected a numpy.ndarray of uint32, got numpy.uint32"),
        (7, "pairs: expected a numpy.ndarray of uint32, got int"),
    ],
    ids=["int64", "uint64", "int32", "big-endian", "list", "tuple", "numpy-scalar", "int"],
)
def test_u32_input_refuses_everything_else(kit, value, message):
    with pytest.raises(TypeError) as raised:
        kit.u32_input(value)
    assert str(raised.value) == message


ITEMS = [object() for _ in range(5)]


@pytest.mark.parametrize(
    "key",
    [
        slice(1, 4),
        slice(None, None, -2),
        slice(None, None, -1),
        slice(3, 100),
        slice(7, 9),
        slice(-2, None),
        slice(-100, 2),
        slice(4, 1, -1),
        slice(1, 4, 2),
        slice(2, 2),
    ],
    ids=str,
)
def test_get_slice_item_follows_python_slices(kit, key):
    selected = kit.get_slice_item(ITEMS, key)
    assert type(selected) is list
    assert [id(o) for o in selected] == [id(o) for o in ITEMS[key]]


def test_get_slice_item_step_zero_and_other_keys(kit):
    with pytest.raises(ValueError, match="slice step cannot be zero"):
        kit.get_slice_item(ITEMS, slice(None, None, 0))
    for key in (1, "1", (1, 2), None):
        assert kit.get_slice_item(ITEMS, key) is None
    assert kit.get_slice_item([], slice(None, None, -1)) == []


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda m, d: m.actuators[0].set_ctrl(d, [1, None]), "argument 'ctrl': must be real number, not NoneType"),
        (lambda m, d: m.actuators[0].set_ctrl(d, [1, "6"]), "argument 'ctrl': must be real number, not str"),
        (lambda m, d: m.joints[1].set_dof_pos(d, [None]), "argument 'position': must be real number, not NoneType"),
        (lambda m, d: m.links[1].set_mass_override(d, np.array(["6", "7"])),
         "argument 'mass': an array of dtype <U1 holds no numbers"),
        (lambda m, d: m.links[1].set_mass_override(d, np.array([1j, 2j])),
         "argument 'mass': an array of dtype complex128 holds no numbers"),
    ],
    ids=["none-in-list", "text-in-list", "joint-none", "text-array", "complex-array"],
)
def test_number_inputs_refuse_what_is_not_a_number(humanoid, call, message):
    import tarvensim

    data = tarvensim.SceneData(humanoid, batch=[2])
    before = (data.dof_pos.copy(), data.actuator_ctrls.copy(), humanoid.links[1].get_mass_override(data))
    with pytest.raises(TypeError) as raised:
        call(humanoid, data)
    assert str(raised.value) == message
    after = (data.dof_pos, data.actuator_ctrls, humanoid.links[1].get_mass_override(data))
    for old, new in zip(before, after):
        np.testing.assert_array_equal(old, new)


@pytest.mark.parametrize(
    "kind, error, text",
    [
        ("value", "ValueError", "a value error"),
        ("python", "LookupError", "a Python error"),
        ("memory", "MemoryError", "std::bad_alloc"),
        ("runtime", "RuntimeError", "a runtime error"),
        ("own", "KeyError", "\"the module's own translation\""),
    ],
)
def test_a_direct_call_fails_as_the_dispatch_does(kit, kind, error, text):
    thrower = kit.Thrower()
    caught = []
    # Positional: the direct path; by keyword: pybind11's dispatch.
    for call in (lambda: thrower.raise_as(kind), lambda: thrower.raise_as(kind=kind)):
        with pytest.raises(BaseException) as failed:
            call()
        caught.append((type(failed.value), str(failed.value)))
    assert caught == [(getattr(builtins, error), text)] * 2


def test_a_direct_method_answers_as_the_method_it_replaced(kit):
    method = kit.Thrower.raise_as
    assert method.__name__ == "raise_as" and "Fails as `kind` names." in method.__doc__
    # pydoc reads the documentation past the attribute's own lookup.
    assert "Fails as `kind` names." in pydoc.render_doc(kit.Thrower, renderer=pydoc.plaintext)
    thrower = kit.Thrower()
    assert thrower.raise_as.__self__ is thrower and method.__class__ is type(method)
    for call in (lambda: thrower.raise_as("none"), lambda: kit.Thrower.raise_as(thrower, "none"),
                 functools.partial(thrower.raise_as, "none"), lambda: thrower.raise_as(*["none"], **{})):
        assert call() is None
    refusals = [
        (lambda: thrower.raise_as(), "Thrower.raise_as() missing 1 required positional argument: 'kind'"),
        (lambda: thrower.raise_as("none", 1), "Thrower.raise_as() takes 2 positional arguments but 3 were given"),
        (lambda: thrower.raise_as("none", x=1), "Thrower.raise_as() got an unexpected keyword argument 'x'"),
        (lambda: type(method)(), "cannot create 'tarvensim.direct_method' instances"),
    ]
    for call, text in refusals:
        with pytest.raises(TypeError) as refused:
            call()
        assert str(refused.value) == text


def test_a_direct_call_keeps_the_reference_counts(kit):
    thrower, kind = kit.Thrower(), "".join(["no", "ne"])
    before = sys.getrefcount(thrower), sys.getrefcount(kind)
    for _ in range(1000):
        thrower.raise_as(kind)
        with pytest.raises(ValueError):
            thrower.raise_as("value")
    assert (sys.getrefcount(thrower), sys.getrefcount(kind)) == before


# Pairs of names with the ratio difflib's SequenceMatcher gives them.
SIMILAR_PAIRS = [
    ("panda_link7", "panda_link5"), ("front_cm", "front_cam"), ("pos_senor", "pos_sensor"), ("abcd", "bcda"),
    ("", ""), ("", "x"), ("hand", "panda_hand"), ("left_knee", "knee_left"), ("aaaa", "aa"), ("xyz", "abc"),
    ("torso_imu", "imu_torso_frame"),
]


@pytest.mark.parametrize("a, b", SIMILAR_PAIRS)
def test_name_similarity_is_difflibs_ratio(kit, a, b):
    import difflib

    assert kit.similarity(a, b) == pytest.approx(difflib.SequenceMatcher(None, a, b).ratio(), abs=1e-12)
    assert kit.similarity(b, a) == pytest.approx(difflib.SequenceMatcher(None, b, a).ratio(), abs=1e-12)


@pytest.mark.parametrize(
    "name, candidates, closest",
    [
        ("panda_lnk7", ["panda_link0", "panda_link7", "panda_hand"], "panda_link7"),
        ("Hand", ["panda_hand", "hand"], "hand"),
        # Nothing within difflib's 0.6 cutoff: no hint.
        ("wheel", ["panda_link0", "panda_hand"], None),
        ("x", [], None),
        # Equally close: the first in order.
        ("link", ["link1", "link2"], "link1"),
    ],
)
def test_closest_name_takes_the_most_similar_above_the_cutoff(kit, name, candidates, closest):
    assert kit.closest_name(name, candidates) == closest
