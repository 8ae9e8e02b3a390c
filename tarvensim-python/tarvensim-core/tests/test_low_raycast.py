"""Immediate ray casts of tarvensim.low against the colliders of one world, answered
from the broad phase of the world's last step."""

import math
import pathlib
import re

import numpy as np
import pytest

import tarvensim
import tarvensim.low as low
from tarvensim import SceneData

FEATURES = pathlib.Path(__file__).resolve().parents[3] / "testdata" / "mjcf" / "low_features.xml"
GROUND, SPHERE = 0, 1  # collider indices: the plane z = 0, the sphere of radius 0.5 at (0, 5, 1)
NO_HIT_MESSAGE = "immediate raycast needs enable_immediate_raycast(model) and a step of this world since"


def load():
    return tarvensim._load_model_from_mjcf_urdf_file(str(FEATURES))


@pytest.fixture(scope="module")
def stepped():
    """A model with immediate ray casts on, and one world stepped once."""
    model = load()
    low.enable_immediate_raycast(model)
    data = SceneData(model)
    model.step(data)
    return model, data


def cast(model, data, origin, direction, **kwargs):
    return low.raycast_closest(model, data, low.RaycastInfo(low.Ray(origin, direction), **kwargs))


def test_ray_and_info_values():
    ray = low.Ray([0, 0, 0], [0, 0, 2])
    assert ray.direction == [0.0, 0.0, 1.0] and ray.origin == [0.0, 0.0, 0.0]
    assert low.Ray((1, 2, 3), np.array([3.0, 0.0, 4.0])).direction == pytest.approx([0.6, 0.0, 0.8])
    info = low.RaycastInfo(ray)
    assert info.max_distance == 3.4028234663852886e38 and info.enable_inside_hit is False
    info.max_distance = 2
    info.enable_inside_hit = True
    info.ray = low.Ray([1, 1, 1], [1, 0, 0])
    assert (info.max_distance, info.enable_inside_hit, info.ray.origin) == (2.0, True, [1.0, 1.0, 1.0])
    # Reading `ray` gives a copy.
    assert info.ray is not info.ray


@pytest.mark.parametrize("origin, direction, collider, distance, normal", [
    ([0, 5, 3], [0, 0, -1], SPHERE, 1.5, [0, 0, 1]),
    ([2, 5, 1], [-3, 0, 0], SPHERE, 1.5, [1, 0, 0]),
    ([0, 5 + 0.3, 3], [0, 0, -1], SPHERE, 2.0 - math.sqrt(0.25 - 0.09), [0, 0.6, 0.8]),
    ([3, 0, 3], [0, 0, -1], GROUND, 3.0, [0, 0, 1]),
    ([3, 0, 2], [1, 0, -1], GROUND, 2 * math.sqrt(2), [0, 0, 1]),
])
def test_hits_with_analytic_distances_and_normals(stepped, origin, direction, collider, distance, normal):
    hit = cast(*stepped, origin, direction)
    assert hit.collider_index == collider
    assert hit.distance == pytest.approx(distance, abs=1e-5)
    assert hit.normal == pytest.approx(normal, abs=1e-5)


def test_the_box_resting_on_the_ground(stepped):
    model, data = stepped
    # The box's top face lies 0.2 above the ground, whatever the first step settled.
    hit = cast(model, data, [0, 0, 3], [0, 0, -1])
    assert hit.collider_index == model.low.get_collider_indices("box")[0]
    assert hit.distance == pytest.approx(2.8, abs=1e-3)
    assert hit.normal == pytest.approx([0, 0, 1], abs=1e-2)


@pytest.mark.parametrize("origin, direction, kwargs", [
    ([3, 0, 3], [0, 0, 1], {}),                         # away from everything
    ([3, 0, 3], [0, 0, -1], {"max_distance": 2.9}),     # the ground lies beyond the limit
    ([0, 5, 3], [0, 0, -1], {"max_distance": 1.4}),     # so does the sphere
])
def test_misses_give_none(stepped, origin, direction, kwargs):
    assert cast(*stepped, origin, direction, **kwargs) is None


def test_a_ray_starting_inside_the_sphere(stepped):
    # Without inside hits the sphere is passed through: upwards nothing, downwards the ground.
    assert cast(*stepped, [0, 5, 1], [0, 0, 1]) is None
    through = cast(*stepped, [0, 5, 1.2], [0, 0, -1])
    assert through.collider_index == GROUND and through.distance == pytest.approx(1.2, abs=1e-5)
    # With them the sphere is hit where the ray starts.
    hit = cast(*stepped, [0, 5, 1.2], [0, 0, -1], enable_inside_hit=True)
    assert (hit.collider_index, hit.distance) == (SPHERE, 0.0)


def test_method_equals_function(stepped):
    model, data = stepped
    info = low.RaycastInfo(low.Ray([0, 5, 3], [0, 0, -1]))
    by_method, by_function = info.raycast_closest(model, data), low.raycast_closest(model, data, info)
    assert (by_method.collider_index, by_method.distance, by_method.normal) == (
        by_function.collider_index, by_function.distance, by_function.normal)


def test_queries_need_the_switch_and_a_step_after_it():
    model = load()
    data = SceneData(model)
    model.step(data)
    assert low.is_immediate_raycast_enabled(model) is False
    with pytest.raises(RuntimeError) as caught:
        cast(model, data, [0, 5, 3], [0, 0, -1])
    assert str(caught.value) == NO_HIT_MESSAGE
    low.enable_immediate_raycast(model)
    assert low.is_immediate_raycast_enabled(model) is True
    with pytest.raises(RuntimeError, match="^" + re.escape(NO_HIT_MESSAGE) + "$"):
        cast(model, data, [0, 5, 3], [0, 0, -1])
    model.step(data)
    assert cast(model, data, [0, 5, 3], [0, 0, -1]).collider_index == SPHERE


def test_world_index_rules(stepped):
    model, data = stepped
    info = low.RaycastInfo(low.Ray([0, 5, 3], [0, 0, -1]))
    with pytest.raises(IndexError, match="^world index out of range for non-batched SceneData$"):
        low.raycast_closest(model, data, info, 1)
    batch = SceneData(model, batch=[4])
    model.step(batch)
    assert low.raycast_closest(model, batch, info, 3).collider_index == SPHERE
    with pytest.raises(IndexError, match="^world index out of range$"):
        low.raycast_closest(model, batch, info, 4)
    # A view of worlds 0 and 2: its position 1 is world 2.
    assert low.raycast_closest(model, batch[[True, False, True, False]], info, 1).collider_index == SPHERE
    with pytest.raises(IndexError, match="^world index out of range$"):
        low.raycast_closest(model, batch[[True, False, True, False]], info, 2)
    with pytest.raises(OverflowError, match="^world_index must be >= 0, got -1$"):
        low.raycast_closest(model, batch, info, -1)


def test_data_of_another_model_is_refused(stepped, pendulum):
    model, _ = stepped
    with pytest.raises(ValueError, match="^scene data belongs to another SceneModel$"):
        cast(model, SceneData(pendulum), [0, 5, 3], [0, 0, -1])


@pytest.mark.parametrize("make, error, message", [
    (lambda: low.Ray([0, 0], [0, 0, 1]), ValueError, r"^expected a sequence of length 3 \(got 2\)$"),
    (lambda: low.Ray([0, 0, 0], [0, 0, 1, 0]), ValueError, r"^expected a sequence of length 3 \(got 4\)$"),
    (lambda: low.Ray(1.0, [0, 0, 1]), TypeError, None),
    (lambda: low.Ray([0, 0, 0], [0, 0, 0]), ValueError, r"^direction: expected a finite vector of non-zero length"),
    (lambda: low.Ray([0, 0, 0], [0, float("nan"), 1]), ValueError, r"^direction: expected a finite vector"),
    (lambda: low.Ray([0, 0, 0], [0, float("inf"), 1]), ValueError, r"^direction: expected a finite vector"),
    (lambda: low.Ray([0, float("nan"), 0], [0, 0, 1]), ValueError, r"^origin: expected finite x, y, z"),
    (lambda: low.Ray([0, "a", 0], [0, 0, 1]), TypeError, None),
    (lambda: low.RaycastInfo([0, 0, 1]), TypeError, None),
    (lambda: low.RaycastInfo(low.Ray([0, 0, 0], [0, 0, 1]), max_distance="far"), TypeError, None),
    (lambda: low.RaycastInfo(low.Ray([0, 0, 0], [0, 0, 1]), enable_inside_hit=1), TypeError, None),
    (lambda: low.raycast_closest(None, None, None), TypeError, None),
    (lambda: low.RaycastResult(), TypeError, "^No constructor defined for RaycastResult$"),
])
def test_argument_errors(make, error, message):
    with pytest.raises(error, match=message):
        make()


@pytest.mark.parametrize("name", ["ray", "max_distance", "enable_inside_hit"])
def test_info_attributes_cannot_be_deleted(name):
    info = low.RaycastInfo(low.Ray([0, 0, 0], [0, 0, 1]))
    with pytest.raises(AttributeError, match="can't delete attribute"):
        delattr(info, name)


def test_raycast_names_follow_the_record_classes():
    names = list(vars(low))
    order = ["HullPlane", "Ray", "RaycastInfo", "RaycastResult", "raycast_closest", "enable_immediate_raycast",
             "is_immediate_raycast_enabled", "ConstraintDebugData"]
    assert [names.index(name) for name in order] == sorted(names.index(name) for name in order)
    assert low.raycast_closest.__doc__.splitlines()[0] == "raycast_closest(model, data, raycast_info, world_index=0)"
    assert low.RaycastInfo.raycast_closest.__doc__.splitlines()[0] == (
        "raycast_closest($self, model, data, world_index=0)")
