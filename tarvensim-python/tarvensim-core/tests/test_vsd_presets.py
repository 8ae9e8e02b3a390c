"""The hand-written members of three draft classes: the ready-made collision masks,
the vertex and triangle counts of a mesh and the checking constructor of Range."""

import inspect
import math

import numpy as np
import pytest

from tarvensim import vsd

ORDER_ERROR = "Range lower bound must be less than or equal to upper bound"
ALL_BITS = 4294967295


@pytest.mark.parametrize(
    "make, bits, doc",
    [
        (vsd.CollisionMask.collide_with_all, ALL_BITS, "Create a CollisionMask that collides with all other colliders."),
        (vsd.CollisionMask.non_collidable, 0, "Create a CollisionMask that does not collide with anything."),
    ],
)
def test_collision_mask_presets(make, bits, doc):
    first, second = make(), make()
    assert type(first) is vsd.CollisionMask
    assert (first.collide_group, first.collide_with) == (bits, bits)
    assert repr(first) == f"PyCollisionMask {{ collide_group: {bits}, collide_with: {bits} }}"
    first.collide_group = 7
    assert first is not second and second.collide_group == bits and make().collide_group == bits
    assert make.__doc__.endswith(doc)


def test_mesh_counts_follow_the_stored_arrays():
    mesh = vsd.MeshData()
    assert (mesh.vertex_count, mesh.triangle_count, mesh.triangles) == (0, 0, None)
    mesh.vertices = np.zeros((4, 3))
    mesh.triangles = [[0, 1, 2], [0, 2, 3]]
    assert (mesh.vertex_count, mesh.triangle_count) == (4, 2)
    mesh.triangles = None
    assert mesh.triangle_count == 0
    assert vsd.MeshData.vertex_count.__doc__ == "Number of vertices in the mesh."
    assert vsd.MeshData.triangle_count.__doc__ == "Number of triangles in the mesh."
    with pytest.raises(AttributeError):
        mesh.vertex_count = 3


@pytest.mark.parametrize(
    "args, kwargs, bounds",
    [
        ((), {}, (-math.inf, math.inf)),
        ((1.0, 1.0), {}, (1.0, 1.0)),
        ((-2,), {}, (-2.0, math.inf)),
        ((), {"upper": 0.5}, (-math.inf, 0.5)),
        ((0.1,), {"upper": 0.2}, (0.10000000149011612, 0.20000000298023224)),
    ],
)
def test_range_constructor(args, kwargs, bounds):
    bound = vsd.Range(*args, **kwargs)
    assert (bound.lower, bound.upper) == bounds


@pytest.mark.parametrize(
    "args, kwargs, error, message",
    [
        ((2.0, 1.0), {}, ValueError, ORDER_ERROR),
        ((math.nan,), {}, ValueError, ORDER_ERROR),
        ((), {"upper": math.nan}, ValueError, ORDER_ERROR),
        ((math.inf,), {"upper": -math.inf}, ValueError, ORDER_ERROR),
        (("a",), {}, TypeError, "argument 'lower': "),
        ((), {"upper": None}, TypeError, "argument 'upper': "),
        ((0.0, 1.0, 2.0), {}, TypeError, "Range() takes at most 2 arguments (3 given)"),
        ((), {"low": 0.0}, TypeError, "Range() got an unexpected keyword argument 'low'"),
    ],
)
def test_range_constructor_refusals(args, kwargs, error, message):
    with pytest.raises(error) as raised:
        vsd.Range(*args, **kwargs)
    assert str(raised.value).startswith(message)


def test_range_bounds_are_assignable_without_an_order_check():
    bound = vsd.Range(0.0, 1.0)
    bound.lower = 5
    assert (bound.lower, bound.upper) == (5.0, 1.0)
    assert repr(bound) == "PyRange { lower: 5.0, upper: 1.0 }"
    assert str(inspect.signature(vsd.Range)) == "(lower=-inf, upper=inf)"
    assert vsd.Range.lower.__doc__ == "float: (Read/Write) Inclusive lower bound."
    assert vsd.Range.upper.__doc__ == "float: (Read/Write) Inclusive upper bound."
    with pytest.raises(TypeError, match=r"^\$\.upper: "):
        bound.upper = "high"
    assert bound.upper == 1.0
