"""Text signatures (the first docstring line) of the module functions and of the
SceneData and SceneModel members, the keyword names they promise, and Python's words
for a call whose arguments do not fit them."""

import pytest

import tarvensim

SIGNATURES = [
    (tarvensim, "_load_model_from_mjcf_urdf_file", "_load_model_from_mjcf_urdf_file(path)"),
    (tarvensim, "load_mjcf_str", "load_mjcf_str(mjcf)"),
    (tarvensim, "step", "step(model, data)"),
    (tarvensim, "forward_kinematic", "forward_kinematic(model, data)"),
    (tarvensim, "real_dtype", "real_dtype()"),
    (tarvensim.SceneData, "get", "get($self, index)"),
    (tarvensim.SceneData, "set_dof_pos", "set_dof_pos($self, dof_pos, model)"),
    (tarvensim.SceneData, "set_dof_vel", "set_dof_vel($self, dof_vel)"),
    (tarvensim.SceneData, "reset", "reset($self, model, dof_pos=None, dof_vel=None, forward_kinematic=False)"),
    (tarvensim.SceneModel, "step", "step($self, data)"),
    (tarvensim.SceneModel, "step_n", "step_n($self, data, n)"),
    (tarvensim.SceneModel, "forward_kinematic", "forward_kinematic($self, data)"),
    (tarvensim.SceneModel, "compute_init_dof_pos", "compute_init_dof_pos($self)"),
    (tarvensim.SceneModel, "get_link", "get_link($self, arg)"),
    (tarvensim.SceneModel, "get_joint", "get_joint($self, key)"),
    (tarvensim.SceneModel, "get_body", "get_body($self, key)"),
    (tarvensim.SceneModel, "get_geom", "get_geom($self, arg)"),
    (tarvensim.SceneModel, "get_site", "get_site($self, key)"),
    (tarvensim.SceneModel, "get_actuator", "get_actuator($self, arg)"),
    (tarvensim.SceneModel, "get_hfield", "get_hfield($self, arg)"),
    (tarvensim.SceneModel, "get_link_index", "get_link_index($self, name)"),
    (tarvensim.SceneModel, "get_link_poses", "get_link_poses($self, data, indices=None, out=None)"),
    (tarvensim.SceneModel, "get_link_states", "get_link_states($self, data, indices=None, out=None)"),
    (tarvensim.SceneModel, "get_camera_poses", "get_camera_poses($self, data)"),
    (tarvensim.SceneModel, "get_gravity_override", "get_gravity_override($self, data)"),
    (tarvensim.SceneModel, "set_gravity_override", "set_gravity_override($self, data, gravity)"),
    (tarvensim.SceneModel, "get_actuator_ctrls", "get_actuator_ctrls($self, data)"),
    (tarvensim.SceneModel, "get_sensor_value", "get_sensor_value($self, id, data)"),
    (tarvensim.SceneModel, "get_sensor_values", "get_sensor_values($self, names, data)"),
]


@pytest.mark.parametrize("owner, name, signature", SIGNATURES)
def test_text_signatures(owner, name, signature):
    assert getattr(owner, name).__doc__.splitlines()[0] == signature


def test_module_functions_document_their_arguments():
    for name in ["_load_model_from_mjcf_urdf_file", "load_mjcf_str", "step", "forward_kinematic", "init_thread_pool"]:
        assert "\nArgs:\n" in getattr(tarvensim, name).__doc__, name


def described(doc: str) -> tuple[str, str]:
    """A docstring's description (below the signature) and its Raises section."""
    description, _, rest = doc.split("\n", 1)[1].partition("\n\nArgs:\n")
    return description, rest[rest.index("Raises:\n"):]


@pytest.mark.parametrize("name", ["step", "forward_kinematic"])
def test_module_functions_say_what_the_methods_say(name):
    assert described(getattr(tarvensim, name).__doc__) == described(getattr(tarvensim.SceneModel, name).__doc__)


@pytest.mark.parametrize(
    "name, fact",
    [
        ("step", "without the interpreter lock"),
        ("step", 'RuntimeError "scene data is in use by a step on another thread"'),
        ("step", '"scene model is in use by a step or forward_kinematic on another thread"'),
        ("step_n", "step in rounds"),
        ("step_n", '"interrupted after {k} of {n} steps"'),
        ("step_n", '"n must be >= 0, got -1"'),
        ("forward_kinematic", 'RuntimeError "scene data is in use by forward_kinematic on another thread"'),
    ],
)
def test_stepping_behaviour_is_documented(name, fact):
    assert fact in " ".join(getattr(tarvensim.SceneModel, name).__doc__.split())


@pytest.mark.parametrize(
    "lookup, keyword, key, expected",
    [
        ("get_link", "arg", "hand", "hand"),
        ("get_joint", "key", 2, "hip"),
        ("get_body", "key", "torso", "torso"),
        ("get_geom", "arg", 0, "floor"),
        ("get_site", "key", 0, None),
        ("get_actuator", "arg", "hip", "hip"),
        ("get_hfield", "arg", 0, None),
        ("get_link_index", "name", "thigh", 3),
    ],
)
def test_lookup_keywords(humanoid, lookup, keyword, key, expected):
    found = getattr(humanoid, lookup)(**{keyword: key})
    assert (found if found is None or isinstance(found, int) else found.name) == expected


@pytest.mark.parametrize(
    "name, fact",
    [
        ("num_links", "worldbody is not counted"),
        ("num_joints", "freejoint becomes a floating base"),
        ("bodies", "not an MJCF body"),
        ("num_dof_vel", "quaternion of 4 components"),
    ],
)
def test_counting_rules_are_documented(name, fact):
    assert fact in " ".join(getattr(tarvensim.SceneModel, name).__doc__.split())


SPHERE = "<mujoco><worldbody><body><freejoint/><geom type='sphere' size='0.1'/></body></worldbody></mujoco>"

# a call whose arguments do not fit, and Python's words for it (as a def with those
# parameters would be refused)
WRONG_ARITY = [
    (lambda m, d: m.step(), "SceneModel.step() missing 1 required positional argument: 'data'"),
    (lambda m, d: m.step(d, 1), "SceneModel.step() takes 2 positional arguments but 3 were given"),
    (lambda m, d: m.step(d, data=d), "SceneModel.step() got multiple values for argument 'data'"),
    (lambda m, d: m.step(d, x=1), "SceneModel.step() got an unexpected keyword argument 'x'"),
    (lambda m, d: m.step_n(), "SceneModel.step_n() missing 2 required positional arguments: 'data' and 'n'"),
    (lambda m, d: tarvensim.step(m), "step() missing 1 required positional argument: 'data'"),
    (lambda m, d: tarvensim.SceneData(), "SceneData.__init__() missing 1 required positional argument: 'model'"),
    (lambda m, d: tarvensim.SceneData(m, [1], 2),
     "SceneData.__init__() takes from 2 to 3 positional arguments but 4 were given"),
    (lambda m, d: m.get_link_poses(d, None, None, 1),
     "SceneModel.get_link_poses() takes from 2 to 4 positional arguments but 5 were given"),
    (lambda m, d: tarvensim.vsd.World().attach(), "World.attach() missing 1 required positional argument: 'other'"),
    (lambda m, d: tarvensim.low.Ray(), "Ray.__init__() missing 2 required positional arguments: 'origin' and 'direction'"),
    (lambda m, d: tarvensim.low.raycast_closest(m), "raycast_closest() missing 2 required positional arguments: "
     "'data' and 'raycast_info'"),
    (lambda m, d: tarvensim.planner.MotionPlanner.attach_body(None),
     "MotionPlanner.attach_body() missing 5 required positional arguments: 'model', 'body_name', "
     "'mount_link_name', 'ignored_gripper_link_names', and 'grasp_offset'"),
    (lambda m, d: tarvensim.SceneModel.get_link_index(5, "a"),
     "descriptor 'get_link_index' for 'SceneModel' objects doesn't apply to a 'int' object"),
    (lambda m, d: tarvensim.SceneModel.step(d, d), "descriptor 'step' for 'SceneModel' objects doesn't apply to a "
     "'tarvensim.SceneData' object"),
]


@pytest.mark.parametrize("call, message", WRONG_ARITY, ids=[row[1].split("(")[0] + str(i) for i, row in
                                                            enumerate(WRONG_ARITY)])
def test_wrong_arity_is_refused_in_pythons_words(call, message):
    model = tarvensim.load_mjcf_str(SPHERE)
    data = tarvensim.SceneData(model)
    with pytest.raises(TypeError) as raised:
        call(model, data)
    assert str(raised.value) == message
    # The data steps as before: the refusal touched nothing.
    model.step(data)
