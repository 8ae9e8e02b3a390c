"""Array properties return a new copy on every read: writing into one changes nothing,
and the docstring says so, and how to write where something can be written."""

import numpy as np
import pytest

import tarvensim
from conftest import REPO_ROOT
from tarvensim import low

FEATURES = REPO_ROOT / "testdata" / "mjcf" / "low_features.xml"


def geom_of(model, kind):
    return next(g for g in model.geoms if type(g) is kind)


# (class, property, its owner in the features scene (model, data) or None, the way to write it)
PROPERTIES = [
    (tarvensim.SceneData, "dof_pos", lambda m, d: d, "set_dof_pos(values, model)"),
    (tarvensim.SceneData, "dof_vel", lambda m, d: d, "set_dof_vel(values)"),
    (tarvensim.SceneData, "actuator_ctrls", lambda m, d: d, "d.actuator_ctrls = c"),
    (low.LowData, "dof_positions", lambda m, d: d.low, "set_dof_positions_unchecked(values)"),
    (low.LowData, "dof_velocities", lambda m, d: d.low, "low.dof_velocities = v"),
    (tarvensim.Options, "gravity", lambda m, d: m.options, "m.options.gravity = [0.0, 0.0, -1.62]"),
    (tarvensim.SceneModel, "joint_limits", lambda m, d: m, None),
    (tarvensim.SceneModel, "actuator_ctrl_limits", lambda m, d: m, None),
    (tarvensim.Link, "local_pose", lambda m, d: m.links[1], None),
    (tarvensim.Link, "center_of_mass", lambda m, d: m.links[1], "set_center_of_mass_override(data, center_of_mass)"),
    (tarvensim.Geom, "size", lambda m, d: m.geoms[1], "set_size_override(data, size)"),
    (tarvensim.Geom, "local_pose", lambda m, d: m.geoms[1], None),
    (tarvensim.GeomCuboid, "half_extents", lambda m, d: geom_of(m, tarvensim.GeomCuboid),
     "set_size_override(data, size)"),
    (tarvensim.GeomEllipsoid, "half_extents", None, "set_size_override(data, size)"),
    (tarvensim.GeomMesh, "mesh_scale", None, None),
    (tarvensim.GeomSDF, "mesh_scale", None, None),
    (tarvensim.HField, "height_matrix", lambda m, d: m.get_hfield(0), None),
    (tarvensim.HField, "bound", lambda m, d: m.get_hfield(0), None),
    (tarvensim.Joint, "range", lambda m, d: m.joints[0], None),
    (tarvensim.Joint, "axis", lambda m, d: m.joints[0], None),
    (tarvensim.Keyframe, "dof_pos", None, None),
    (tarvensim.Keyframe, "dof_vel", None, None),
    (tarvensim.Keyframe, "ctrl", None, None),
    (tarvensim.Site, "local_pos", lambda m, d: m.sites[0], None),
    (tarvensim.Site, "local_quat", lambda m, d: m.sites[0], None),
    (tarvensim.Site, "dof_vel_indices", lambda m, d: m.sites[0], None),
]
if hasattr(tarvensim, "render"):
    PROPERTIES += [
        (tarvensim.render.Image, "pixels", None, "image.pixels = p"),
        (tarvensim.render.SystemCamera, "pose", None, "set_pose(position, rotation)"),
    ]

READABLE = [row for row in PROPERTIES if row[2] is not None]


@pytest.fixture(scope="module")
def features():
    model = tarvensim._load_model_from_mjcf_urdf_file(FEATURES)
    data = tarvensim.SceneData(model)
    tarvensim.forward_kinematic(model, data)
    return model, data


def label(row) -> str:
    return f"{row[0].__name__}.{row[1]}"


@pytest.mark.parametrize("cls, name, owner, write", PROPERTIES, ids=map(label, PROPERTIES))
def test_the_docstring_says_each_read_is_a_copy_and_how_to_write(cls, name, owner, write):
    doc = " ".join(vars(cls)[name].__doc__.split())
    assert "copy" in doc and "on every read" in doc
    if write is not None:
        assert write in doc


@pytest.mark.parametrize("cls, name, owner, write", READABLE, ids=map(label, READABLE))
def test_writing_into_a_read_changes_nothing(features, cls, name, owner, write):
    obj = owner(*features)
    first = getattr(obj, name)
    before = first.copy()
    first.flat[0] += 1
    assert np.array_equal(getattr(obj, name), before)
    assert not np.shares_memory(getattr(obj, name), getattr(obj, name))
