"""The enumeration class Shape: members, int values, text, equality, no order, no hash."""

import numpy as np
import pytest

import tarvensim
from tarvensim import Shape

NAMES = ["sphere", "cylinder", "capsule", "cuboid", "ellipsoid", "infiniteplane", "hfield", "mesh", "sdf", "plane"]
MEMBERS = ["Sphere", "Cylinder", "Capsule", "Cuboid", "Ellipsoid", "InfinitePlane", "HField", "Mesh", "Sdf", "Plane"]


def test_members_in_value_order():
    assert Shape.type_names() == NAMES
    types = Shape.types()
    assert len(types) == 10 and types[7] == Shape.Mesh and types[7] is not Shape.Mesh
    for value, name in enumerate(MEMBERS):
        member = getattr(Shape, name)
        assert int(member) == value
        assert repr(member) == str(member) == f"Shape.{name}"
    assert int(Shape.Plane) == 9


@pytest.mark.parametrize(
    "other, equal",
    [(Shape.Mesh, True), (Shape.Sdf, False), (7, True), (8, False), (np.int64(7), True), (7.0, False), ("7", False),
     (2**70, False)],
)
def test_equality(other, equal):
    assert (Shape.Mesh == other) is equal
    assert (Shape.Mesh != other) is not equal


def test_no_order_no_hash_no_constructor():
    with pytest.raises(TypeError):
        Shape.Sphere < Shape.Mesh
    with pytest.raises(TypeError):
        hash(Shape.Sphere)
    with pytest.raises(TypeError):
        {Shape.Sphere}
    with pytest.raises(TypeError, match="^No constructor defined for Shape$"):
        Shape()
    assert tarvensim.Shape is Shape
