"""Input conversions of the binding kit, called through the kit_probe test module."""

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
    # Any strides are taken as they are; reading the values needs C order.
    column = pairs[:, 0]
    assert kit.u32_input(column) is column
    with pytest.raises(TypeError, match="^The given array is not contiguous$"):
        kit.u32_values(column)
    with pytest.raises(TypeError, match="^The given array is not contiguous$"):
        kit.u32_values(pairs.T)


@pytest.mark.parametrize(
    "value, message",
    [
        (np.zeros((3, 2), dtype=np.int64), "Expected a numpy array of u32. got <class 'numpy.ndarray'>[int64]"),
        (np.zeros(2, dtype=np.uint64), "Expected a numpy array of u32. got <class 'numpy.ndarray'>[uint64]"),
        (np.zeros(2, dtype=np.int32), "Expected a numpy array of u32. got <class 'numpy.ndarray'>[int32]"),
        (np.zeros(2, dtype=">u4"), "Expected a numpy array of u32. got <class 'numpy.ndarray'>[>u4]"),
        ([0, 1], "Expected a numpy array of u32. got <class 'list'>"),
        ((0, 1), "Expected a numpy array of u32. got <class 'tuple'>"),
        (np.uint32(1), "Expected a numpy array of u32. got <class 'numpy.uint32'>"),
        (7, "Expected a numpy array of u32. got <class 'int'>"),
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
