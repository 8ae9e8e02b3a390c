"""Loading models and the SceneModel's counts, names and element lookups."""

import pytest

import tarvensim
from conftest import HUMANOID


def test_load_from_file_and_from_text_give_the_same_structure(humanoid):
    from_text = tarvensim.load_mjcf_str(HUMANOID.read_text())
    for model in (humanoid, from_text):
        assert isinstance(model, tarvensim.SceneModel)
        assert (model.num_links, model.num_joints, model.num_bodies, model.num_geoms, model.num_actuators) == (
            4, 3, 1, 5, 3)
        # A free torso (7 positions, 6 velocities) and three hinges.
        assert (model.num_dof_pos, model.num_dof_vel) == (10, 9)
        assert model.link_names == ["torso", "upper_arm", "hand", "thigh"]
        assert model.joint_names == ["shoulder", "wrist", "hip"]
        assert model.actuator_names == ["shoulder", "hip", "wrist"]
        assert model.geom_names == ["floor", "torso", "upper_arm", "hand", "thigh"]
        assert model.body_names == ["torso"]
    assert tarvensim.real_dtype() == "float32"


@pytest.mark.parametrize(
    "call, error, text",
    [
        (lambda: tarvensim._load_model_from_mjcf_urdf_file("/no/such/model.xml"), RuntimeError,
         "failed to load scene, "),
        (lambda: tarvensim._load_model_from_mjcf_urdf_file(None), TypeError,
         "path: expected str or os.PathLike, got NoneType"),
        (lambda: tarvensim.load_mjcf_str("<mujoco><worldbody>"), RuntimeError, "failed to load scene, "),
        (lambda: tarvensim.load_mjcf_str(b"<mujoco/>"), TypeError, "mjcf: expected str, got bytes"),
        (lambda: tarvensim.SceneModel(), TypeError, "No constructor defined for SceneModel"),
    ],
)
def test_load_errors(call, error, text):
    with pytest.raises(error) as caught:
        call()
    assert str(caught.value).startswith(text)


def test_two_loads_are_two_models(humanoid):
    other = tarvensim._load_model_from_mjcf_urdf_file(str(HUMANOID))
    data = tarvensim.SceneData(other)
    with pytest.raises(ValueError, match="^scene data belongs to another SceneModel$"):
        humanoid.step(data)


def test_links_are_made_once(humanoid):
    first = humanoid.get_link(0)
    assert first is humanoid.get_link("torso") is humanoid.links[0]
    assert humanoid.links is not humanoid.links and humanoid.links == humanoid.links
    assert [link.index for link in humanoid.links] == [0, 1, 2, 3]
    assert humanoid.links[2].name == "hand" and humanoid.links[2].model is humanoid


@pytest.mark.parametrize(
    "lookup, key, expected",
    [
        ("get_link", 4, None),
        ("get_link", "no such link", None),
        ("get_link_index", "thigh", 3),
        ("get_link_index", "Thigh", None),
        ("get_joint_index", "hip", 2),
        ("get_body_index", "torso", 0),
        ("get_geom_index", "floor", 0),
        ("get_geom_index", "nothing", None),
        ("get_actuator_index", "wrist", 2),
        ("get_body", 1, None),
        ("get_joint", 3, None),
        ("get_geom", "nothing", None),
        ("get_site", 0, None),
        ("get_actuator", 3, None),
        ("get_actuator", "wrist", "wrist"),
    ],
)
def test_lookups(humanoid, lookup, key, expected):
    found = getattr(humanoid, lookup)(key)
    assert (found if found is None or isinstance(found, int) else found.name) == expected


@pytest.mark.parametrize(
    "call, error, text",
    [
        (lambda m: m.get_link(-1), IndexError, "arg must be >= 0, got -1"),
        (lambda m: m.get_link(1.5), TypeError, "arg: expected str or int, got float"),
        (lambda m: m.get_joint(-1), IndexError, "key must be >= 0, got -1"),
        (lambda m: m.get_site(1.5), TypeError, "key: expected str or int, got float"),
        (lambda m: m.get_body(None), TypeError, "key: expected str or int, got NoneType"),
        (lambda m: m.get_geom(b"floor"), TypeError, "arg: expected str or int, got bytes"),
        (lambda m: m.get_joint([1]), TypeError, "key: expected str or int, got list"),
        # A bool is an int to Python, but no name of an element.
        (lambda m: m.get_joint(True), TypeError, "key: expected str or int, got bool"),
        (lambda m: m.get_floating_base(0.5), TypeError, "arg: expected str or int, got float"),
        (lambda m: m.get_hfield(-2), IndexError, "arg must be >= 0, got -2"),
        (lambda m: m.get_link_index(0), TypeError, "name: expected str, got int"),
    ],
)
def test_lookup_errors(humanoid, call, error, text):
    with pytest.raises(error) as caught:
        call(humanoid)
    assert str(caught.value) == text


def test_initial_dof_positions(humanoid):
    init = humanoid.compute_init_dof_pos()
    assert init.dtype.name == "float32" and init.shape == (humanoid.num_dof_pos,)
    # The torso starts at (0, 0, 1.4) with the identity rotation; the hinges at 0.
    assert init.tolist() == pytest.approx([0, 0, 1.4, 0, 0, 0, 1, 0, 0, 0])


SITES = """
<mujoco>
  <worldbody>
    <site name="a"/>
    <body name="b" pos="0 0 1">
      <joint type="hinge"/>
      <geom type="sphere" size="0.1"/>
      <site/>
      <site name="c"/>
    </body>
  </worldbody>
  <sensor><framepos objtype="site" objname="c"/></sensor>
</mujoco>
"""


def test_sites_sensors_and_height_fields(humanoid):
    model = tarvensim.load_mjcf_str(SITES)
    assert model.num_sites == 3 and model.site_names == ["a", "c"]
    assert model.get_site_index("c") == 2 and model.get_site_index("b") is None
    assert model.num_sensors == 1
    assert (humanoid.num_sites, humanoid.site_names, humanoid.num_sensors) == (0, [], 0)
    assert humanoid.num_hfields == 0 and humanoid.get_hfield_index("terrain") is None


def test_name_lists_keep_unnamed_elements_in_place():
    model = tarvensim.load_mjcf_str(
        "<mujoco><worldbody>"
        "<body><joint type='hinge'/><geom type='sphere' size='.1'/></body>"
        "<body name='b'><joint name='j' type='slide'/><geom name='g' type='sphere' size='.1'/></body>"
        "</worldbody></mujoco>"
    )
    assert (model.link_names, model.joint_names, model.body_names) == ([None, "b"], [None, "j"], [None, "b"])
    assert len(model.geom_names) == model.num_geoms and model.geom_names[-1] == "g"
    assert (model.num_actuators, model.actuators, model.actuator_names) == (0, [], [])


@pytest.mark.parametrize(
    "method, args",
    [
        ("step_n", (1,)),
        ("get_link_rotation_mats", ()),
        ("get_link_states", ()),
        ("get_link_net_contact_forces", ()),
        ("get_camera_poses", ()),
        ("get_gravity_override", ()),
        ("set_gravity_override", ([0, 0, 1],)),
        ("get_actuator_ctrls", ()),
    ],
)
def test_batch_methods_refuse_data_of_another_model(humanoid, method, args):
    other = tarvensim._load_model_from_mjcf_urdf_file(str(HUMANOID))
    data = tarvensim.SceneData(other, [2])
    with pytest.raises(ValueError, match="^scene data belongs to another SceneModel$"):
        getattr(humanoid, method)(data, *args)
    assert other.get_gravity_override(data)[:, 2].tolist() == pytest.approx([-9.81] * 2)
