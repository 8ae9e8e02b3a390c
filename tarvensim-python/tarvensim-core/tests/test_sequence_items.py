"""Arguments that take a sequence keep each item they read: NumPy arrays of every dtype,
ranges, tuples and sequences whose __getitem__ makes a new object for every call are read
as the values given; an error raised by an item's own conversion passes unchanged."""

import json
import math
import pathlib

import numpy as np
import pytest

import tarvensim
from conftest import ARM
from tarvensim import low, vsd
from tarvensim.ik import IkChain
from tarvensim.planner import JointGoal, MotionPlanner

TESTS = pathlib.Path(__file__).resolve().parent

NUMERIC = [np.float16, np.float32, np.float64, np.int8, np.int16, np.int32, np.int64, np.uint8, np.uint32,
           np.uint64]


class NewItems:
    """A sequence that builds a new float for every item asked for, as an array does:
    no one else holds it."""

    def __init__(self, values):
        self.values = [float(v) for v in values]

    def __len__(self):
        return len(self.values)

    def __getitem__(self, index):
        if index >= len(self.values):
            raise IndexError(index)
        return float(repr(self.values[index]))


def forms(values):
    """The same consecutive small integers as every kind of sequence a user may pass."""
    assert values == list(range(values[0], values[-1] + 1))
    made = {np.dtype(dtype).name: np.array(values, dtype) for dtype in NUMERIC}
    made.update({"range": range(values[0], values[-1] + 1), "tuple": tuple(values), "new-items": NewItems(values),
                 "list-of-numpy-scalars": [np.float64(v) for v in values]})
    return made


def tarvensim_folder() -> str:
    return str(pathlib.Path(tarvensim.__file__).parent)


def placed(translation=None, rotation=None):
    world = vsd.from_str(ARM)
    world.attach(vsd.from_str(ARM), other_translation=translation, other_rotation=rotation, other_prefix="a_")
    link = world.hierarchy.bodies[1].link
    return link.local_translation.tolist(), link.local_rotation.tolist()


@pytest.mark.parametrize("dtype", [np.float32, np.float64, np.int64, np.int32], ids=lambda d: np.dtype(d).name)
def test_attach_reads_translation_and_rotation_arrays_as_given(dtype):
    translation, rotation = placed(np.array([1, 2, 3], dtype), np.array([0, 0, 1, 1], dtype))
    assert translation == [1.0, 2.0, 4.0]
    np.testing.assert_allclose(rotation, [0, 0, np.sqrt(0.5), np.sqrt(0.5)], rtol=1e-6)


@pytest.mark.parametrize("dtype", [np.float32, np.float64], ids=lambda d: np.dtype(d).name)
def test_attach_reads_fractions_and_a_quarter_turn(dtype):
    half = np.sqrt(0.5)
    translation, rotation = placed(np.array([1.5, 2.5, 3.5], dtype), np.array([0, 0, half, half], dtype))
    assert translation == [1.5, 2.5, 4.5]
    np.testing.assert_allclose(rotation, [0, 0, half, half], rtol=1e-6)


@pytest.mark.parametrize("dtype", [np.float32, np.float64, np.int64, np.int32], ids=lambda d: np.dtype(d).name)
def test_lidar_patterns_read_arrays_as_given(dtype):
    beams = np.array([[1, 2], [3, 4], [5, 6]], dtype)
    assert vsd.LidarPattern.explicit(beams).value == {"beams": [[1.0, 2.0], [3.0, 4.0], [5.0, 6.0]]}
    grid = vsd.LidarPattern.grid(4, np.array([0, 90], dtype), np.array([-10, 10], dtype))
    assert (grid.value["hrange"], grid.value["vrange"]) == ([0.0, 90.0], [-10.0, 10.0])
    rings = vsd.LidarPattern.rings(np.array([-10, 0, 10], dtype), np.array([0, 90], dtype))
    assert list(rings.value["elevations"]) == [-10.0, 0.0, 10.0] and rings.value["hrange"] == [0.0, 90.0]
    if np.dtype(dtype).kind == "f":
        fractions = np.array([[0.1, 0.2], [0.3, 0.4], [0.5, 0.6]], dtype)
        got = vsd.LidarPattern.explicit(fractions).value["beams"]
        np.testing.assert_array_equal(np.array(got, np.float32), fractions.astype(np.float32))


def keyframe_ctrl(values):
    keyframe = vsd.Keyframe()
    keyframe.ctrl = values
    return list(keyframe.ctrl)


def link_translation(values):
    link = vsd.Link()
    link.local_translation = values
    return list(link.local_translation)


def mesh_vertices(values):
    mesh = vsd.MeshData()
    mesh.vertices = [values, values]
    return np.asarray(mesh.vertices).tolist()


def joint_goal(values):
    return list(JointGoal(values).dof_pos)


def gravity(values):
    model = tarvensim.load_mjcf_str(ARM)
    model.options.gravity = values
    return model.options.gravity.tolist()


def ray_origin(values):
    return list(low.Ray(values, [0, 0, 1]).origin)


def dof_vel(values):
    slides = "".join(f"<joint type='slide' axis='{axis}'/>" for axis in ("1 0 0", "0 1 0", "0 0 1"))
    model = tarvensim.load_mjcf_str(f"<mujoco><worldbody><body>{slides}<geom size='1'/></body></worldbody></mujoco>")
    data = tarvensim.SceneData(model)
    data.set_dof_vel(values)
    return data.dof_vel.tolist()


def batch_shape(values):
    return list(tarvensim.SceneData(tarvensim.load_mjcf_str(ARM), values).shape)


def link_indices(values):
    model = tarvensim.load_mjcf_str("<mujoco><worldbody>" + "<body><geom size='1'/></body>" * 6 +
                                    "</worldbody></mujoco>")
    data = tarvensim.SceneData(model)
    return [len(model.get_link_poses(data, values))]


def end_effector_pose(values):
    model = tarvensim.load_mjcf_str(ARM)
    data = tarvensim.SceneData(model)
    tarvensim.forward_kinematic(model, data)
    pose = IkChain(model, "arm", end_effector_offset=values).get_end_effector_pose(data)
    return [round(float(x), 5) for x in pose]


QUATERNION = [round(c / math.sqrt(126), 5) for c in (4, 5, 6, 7)]
INTEGERS_ONLY = ("float16", "float32", "float64", "new-items", "list-of-numpy-scalars")

# name, call, the values given, what a right reading returns, which forms may be refused
# (TypeError naming the argument: no number, or no integer, for what the argument takes)
NUMBER_ARGUMENTS = [
    ("World.attach(other_translation)", lambda v: placed(v)[0], [1, 2, 3], [1.0, 2.0, 4.0], ()),
    ("LidarPattern.grid(hrange)", lambda v: vsd.LidarPattern.grid(4, v, [0, 1]).value["hrange"], [2, 3], [2.0, 3.0],
     ()),
    ("LidarPattern.explicit(beams)", lambda v: vsd.LidarPattern.explicit([v, v]).value["beams"], [4, 5],
     [[4.0, 5.0], [4.0, 5.0]], ()),
    ("Keyframe.ctrl", keyframe_ctrl, [1, 2, 3], [1.0, 2.0, 3.0], ()),
    ("Link.local_translation", link_translation, [1, 2, 3], [1.0, 2.0, 3.0], ()),
    ("MeshData.vertices", mesh_vertices, [1, 2, 3], [[1.0, 2.0, 3.0]] * 2, ()),
    ("JointGoal(dof_pos)", joint_goal, [1, 2, 3], [1.0, 2.0, 3.0], ()),
    ("Options.gravity", gravity, [1, 2, 3], [1.0, 2.0, 3.0], ("float16", "int8", "int16", "uint8", "uint32", "uint64",
                                                              "int32", "int64", "float64")),
    ("Ray(origin)", ray_origin, [1, 2, 3], [1.0, 2.0, 3.0], ()),
    ("SceneData.set_dof_vel", dof_vel, [1, 2, 3], [1.0, 2.0, 3.0], ("float16", "int8", "int16", "uint8", "uint32",
                                                                    "uint64")),
    ("SceneData(batch)", batch_shape, [2], [2], ("float16", "float32", "float64", "new-items",
                                                       "list-of-numpy-scalars")),
    ("SceneModel.get_link_poses(indices)", link_indices, [1, 2, 3], [3], INTEGERS_ONLY),
    ("IkChain(end_effector_offset)", end_effector_pose, [1, 2, 3, 4, 5, 6, 7], [1.0, 2.0, 4.0] + QUATERNION, ()),
]


@pytest.mark.parametrize("name, call, values, expected, refusable", NUMBER_ARGUMENTS,
                         ids=[row[0] for row in NUMBER_ARGUMENTS])
def test_every_sequence_form_is_read_as_given_or_refused(name, call, values, expected, refusable):
    for form, value in forms(values).items():
        if form in refusable:
            try:
                got = call(value)
            except TypeError:
                continue
        else:
            got = call(value)
        assert got == expected, (form, got)


class NewPairs:
    """A sequence that builds a new pair of new strs for every item asked for."""

    def __init__(self, pairs):
        self.pairs = [tuple(pair) for pair in pairs]

    def __len__(self):
        return len(self.pairs)

    def __getitem__(self, index):
        if index >= len(self.pairs):
            raise IndexError(index)
        return tuple("".join(list(name)) for name in self.pairs[index])


@pytest.mark.parametrize("make", [
    lambda pairs: np.array(pairs),
    lambda pairs: np.array(pairs, object),
    lambda pairs: tuple(tuple(pair) for pair in pairs),
    NewPairs,
], ids=["str-array", "object-array", "tuples", "new-items"])
def test_pairs_of_names_are_read_as_given(make):
    ignores = vsd.CollisionIgnores()
    ignores.link_pairs = make([["a", "b"], ["c", "d"]])
    assert ignores.link_pairs == [["a", "b"], ["c", "d"]]


def test_core_ids_of_every_form_are_read_as_given(run_python):
    # Ids no machine has: the refusal names the first one read, and leaves the pool unbuilt
    # for the next form. An 8-bit array cannot hold them.
    result = run_python("""
        import json, warnings, tarvensim
        from test_sequence_items import forms
        warnings.simplefilter("ignore")
        seen = {}
        for form, value in forms([30000, 30001, 30002]).items():
            if form not in ("int8", "uint8"):
                try:
                    tarvensim.init_thread_pool(num_threads=1, core_ids=value)
                except (RuntimeError, TypeError) as e:
                    seen[form] = f"{type(e).__name__}: {e}"
        print(json.dumps(seen))
    """, env={"PYTHONPATH": f"{tarvensim_folder()}:{TESTS}"})
    assert result.returncode == 0, result.stderr
    seen = json.loads(result.stdout)
    assert len(seen) == len(forms([1, 2])) - 2
    for form, message in seen.items():
        if form not in INTEGERS_ONLY:
            assert message == "RuntimeError: CPU core id 30000 is not available", form
        else:
            assert message.startswith("TypeError: argument 'core_ids': "), (form, message)


class NewNames:
    """A sequence that builds a new str for every item asked for."""

    def __init__(self, names):
        self.names = list(names)

    def __len__(self):
        return len(self.names)

    def __getitem__(self, index):
        if index >= len(self.names):
            raise IndexError(index)
        return "".join(list(self.names[index]))


NAME_FORMS = {"str-array": np.array, "object-array": lambda names: np.array(names, object), "tuple": tuple,
              "new-items": NewNames}


@pytest.fixture(scope="module")
def planner_and_model():
    from test_motion_planner import load
    model = load()
    return MotionPlanner(IkChain(model, "hand")), model


def error_text(call):
    try:
        call()
    except (RuntimeError, ValueError) as e:
        return f"{type(e).__name__}: {e}"
    return None


# name, call on a list of names, the names given, the error a right reading gives
NAME_ARGUMENTS = [
    ("MotionPlanner.set_excluded_bodies(body_names)",
     lambda names, planner, model: planner.set_excluded_bodies(model, names), ["obstacle", "nope"],
     "ValueError: unknown body name for collision exclusion: nope"),
    ("MotionPlanner.attach_body(ignored_gripper_link_names)",
     lambda names, planner, model: planner.attach_body(model, "cube", "hand", names, [0, 0, 0.1, 0, 0, 0, 1]),
     ["hand", "nope"], "ValueError: unknown body name for collision exclusion: nope"),
    ("_run_gs_ibl_baker(args)", lambda names, planner, model: tarvensim._run_gs_ibl_baker(names),
     ["--resolution", "x7"], "RuntimeError: ERROR: ConversionError: Could not convert: --resolution = x7"),
]


@pytest.mark.parametrize("form", NAME_FORMS)
@pytest.mark.parametrize("name, call, names, expected", NAME_ARGUMENTS, ids=[row[0] for row in NAME_ARGUMENTS])
def test_every_name_list_form_is_read_as_given(planner_and_model, name, call, names, expected, form):
    got = error_text(lambda: call(NAME_FORMS[form](names), *planner_and_model))
    assert got is not None and got.startswith(expected), got


@pytest.mark.parametrize("form", NAME_FORMS)
def test_launcher_args_of_every_form_become_the_scripts_argv(run_python, tmp_path, form):
    script = tmp_path / "argv.py"
    script.write_text("import json, sys\nprint(json.dumps(sys.argv))\n")
    result = run_python(f"""
        import numpy as np, tarvensim
        from test_sequence_items import NAME_FORMS
        tarvensim._run_with_render_main_thread({str(script)!r}, NAME_FORMS[{form!r}](["argv.py", "a b", "--flag"]))
    """, env={"PYTHONPATH": f"{tarvensim_folder()}:{TESTS}"})
    assert result.returncode == 0, result.stderr
    # The first item names the script, which the launcher gives as its own path.
    assert json.loads(result.stdout.splitlines()[-1])[1:] == ["a b", "--flag"]


class Raises:
    """A number whose conversion raises `error`."""

    def __init__(self, error):
        self.error = error

    def __float__(self):
        raise self.error

    __index__ = __float__


class RaisingItems(NewItems):
    def __init__(self, error):
        super().__init__([1, 2, 3])
        self.error = error

    def __getitem__(self, index):
        raise self.error


def model_and_data():
    model = tarvensim.load_mjcf_str("<mujoco><worldbody><body><joint name='j'/><geom size='1'/></body></worldbody>"
                                    "<actuator><motor joint='j'/></actuator></mujoco>")
    return model, tarvensim.SceneData(model, [2])


# name, call, the errors the draft's path error names ("$.ctrl: ValueError: ...") rather than passing
PASSING = [
    ("SceneData.set_dof_vel", lambda item: model_and_data()[1].set_dof_vel([[item], [0.0]]), ()),
    ("SceneData.set_dof_vel(sequence)", lambda item: model_and_data()[1].set_dof_vel(RaisingItems(item.error)), ()),
    ("Actuator.set_ctrl", lambda item: (lambda m, d: m.actuators[0].set_ctrl(d, [item, 0.0]))(*model_and_data()), ()),
    ("Keyframe.ctrl", lambda item: keyframe_ctrl([0.0, item]), (ValueError,)),
    ("World.attach(other_translation)", lambda item: placed([0.0, item, 0.0]), ()),
    ("JointGoal(dof_pos)", lambda item: JointGoal([item]), ()),
    ("Options.gravity", lambda item: gravity([0.0, 0.0, item]), ()),
    ("SceneData(batch)", lambda item: tarvensim.SceneData(tarvensim.load_mjcf_str(ARM), [item]), ()),
]


@pytest.mark.parametrize("error", [KeyboardInterrupt, MemoryError, ValueError], ids=lambda e: e.__name__)
@pytest.mark.parametrize("name, call, named", PASSING, ids=[row[0] for row in PASSING])
def test_an_items_own_error_passes_unchanged(name, call, named, error):
    raised = error("from the item")
    if error in named:
        with pytest.raises(TypeError, match=f": {error.__name__}: from the item$"):
            call(Raises(raised))
        return
    with pytest.raises(error) as caught:
        call(Raises(raised))
    assert caught.value is raised
