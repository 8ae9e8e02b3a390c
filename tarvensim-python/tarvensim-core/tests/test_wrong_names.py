"""One answer to a name no element has, over every lookup by name: a lookup whose
contract raises raises a KeyError (also of the class its message was written for),
with the name in its text and the closest known name as a note; a lookup whose
contract is "or None" returns None; the lists of elements are Python lists."""

import pytest

import tarvensim
from tarvensim import ik

ARM = """
<mujoco>
  <asset><hfield name="terrain_map" nrow="2" ncol="2" size="1 1 0.1 0.1" elevation="0 0 0 0"/></asset>
  <worldbody>
    <camera name="front_camera" pos="0 -2 1"/>
    <geom name="floor_plane" type="plane" size="2 2 0.1"/>
    <body name="upper_arm" pos="0 0 1">
      <joint name="shoulder_joint" type="hinge" axis="0 1 0"/>
      <geom name="upper_geom" type="capsule" size="0.05 0.2"/>
      <site name="elbow_site"/>
      <body name="fore_arm" pos="0 0 -0.4">
        <joint name="elbow_joint" type="hinge" axis="0 1 0"/>
        <geom name="fore_geom" type="capsule" size="0.04 0.2"/>
      </body>
    </body>
  </worldbody>
  <actuator><motor name="shoulder_motor" joint="shoulder_joint"/></actuator>
  <sensor><jointpos name="elbow_angle" joint="elbow_joint"/></sensor>
</mujoco>
"""


@pytest.fixture(scope="module")
def arm():
    model = tarvensim.load_mjcf_str(ARM)
    return model, tarvensim.SceneData(model)


# (lookup, misspelt name, the exception class its text was written for, the text,
# the closest name).
RAISING = [
    (lambda m, d, n: m.cameras[n], "front_camra", IndexError, "Camera 'front_camra' not found", "front_camera"),
    (lambda m, d, n: m.get_sensor_value(n, d), "elbow_angel", KeyError, "sensor 'elbow_angel' not found",
     "elbow_angle"),
    (lambda m, d, n: m.get_sensor_values(["elbow_angle", n], d), "elbow_ange", KeyError,
     "sensor 'elbow_ange' not found", "elbow_angle"),
    (lambda m, d, n: m.get_contact_query(d).contacting_geoms(n), "fore_gem", ValueError,
     "unknown geom name: fore_gem", "fore_geom"),
]


@pytest.mark.parametrize("lookup, name, written_for, text, closest", RAISING,
                         ids=["cameras[]", "get_sensor_value", "get_sensor_values", "contacting_geoms"])
def test_a_wrong_name_raises_a_key_error_naming_it_and_the_closest_name(arm, lookup, name, written_for, text,
                                                                        closest):
    model, data = arm
    with pytest.raises(KeyError) as raised:
        lookup(model, data, name)
    assert isinstance(raised.value, written_for)
    assert name in str(raised.value)
    assert raised.value.args == (text,)
    assert raised.value.__notes__ == [f"did you mean '{closest}'?"]


@pytest.mark.parametrize("lookup", [entry[0] for entry in RAISING],
                         ids=["cameras[]", "get_sensor_value", "get_sensor_values", "contacting_geoms"])
def test_a_name_like_none_of_the_known_ones_has_no_note(arm, lookup):
    model, data = arm
    with pytest.raises(KeyError) as raised:
        lookup(model, data, "zzzzzzzzzzzz")
    assert not hasattr(raised.value, "__notes__")


def test_the_lookup_text_stays_as_written_for_its_own_class(arm):
    model, _ = arm
    # Not KeyError's repr: the message reads as the sentence it is.
    with pytest.raises(IndexError) as raised:
        model.cameras["nope"]
    assert str(raised.value) == "Camera 'nope' not found"
    assert type(raised.value) is tarvensim.NameIndexError
    assert issubclass(tarvensim.NameValueError, ValueError) and issubclass(tarvensim.NameValueError, KeyError)


NONE_LOOKUPS = [
    lambda m, n: m.get_link(n), lambda m, n: m.get_joint(n), lambda m, n: m.get_body(n),
    lambda m, n: m.get_geom(n), lambda m, n: m.get_site(n), lambda m, n: m.get_actuator(n),
    lambda m, n: m.get_hfield(n), lambda m, n: m.get_floating_base(n), lambda m, n: m.get_link_index(n),
    lambda m, n: m.get_joint_index(n), lambda m, n: m.get_body_index(n), lambda m, n: m.get_geom_index(n),
    lambda m, n: m.get_site_index(n), lambda m, n: m.get_actuator_index(n), lambda m, n: m.get_hfield_index(n),
    lambda m, n: m.cameras.get_index(n), lambda m, n: m.bodies[0].get_link(n), lambda m, n: m.bodies[0].get_joint(n),
    lambda m, n: m.bodies[0].get_geom(n), lambda m, n: m.low.get_collider_indices(n),
]
NONE_IDS = ["get_link", "get_joint", "get_body", "get_geom", "get_site", "get_actuator", "get_hfield",
            "get_floating_base", "get_link_index", "get_joint_index", "get_body_index", "get_geom_index",
            "get_site_index", "get_actuator_index", "get_hfield_index", "cameras.get_index", "Body.get_link",
            "Body.get_joint", "Body.get_geom", "low.get_collider_indices"]


@pytest.mark.parametrize("lookup", NONE_LOOKUPS, ids=NONE_IDS)
def test_an_or_none_lookup_answers_none_for_a_wrong_name_and_finds_a_right_one(arm, lookup):
    model, _ = arm
    assert lookup(model, "no_such_element") is None


@pytest.mark.parametrize("lookup, name", [
    (NONE_LOOKUPS[0], "fore_arm"), (NONE_LOOKUPS[1], "elbow_joint"), (NONE_LOOKUPS[3], "fore_geom"),
    (NONE_LOOKUPS[4], "elbow_site"), (NONE_LOOKUPS[5], "shoulder_motor"), (NONE_LOOKUPS[6], "terrain_map"),
    (NONE_LOOKUPS[15], "front_camera"), (NONE_LOOKUPS[17], "shoulder_joint")])
def test_the_same_lookups_find_a_known_name(arm, lookup, name):
    model, _ = arm
    assert lookup(model, name) is not None


def test_element_lists_are_python_lists_indexed_by_position(arm):
    model, _ = arm
    for elements in (model.links, model.joints, model.bodies, model.geoms, model.sites, model.actuators):
        assert type(elements) is list
        with pytest.raises(TypeError, match="^list indices must be integers or slices, not str$"):
            elements["fore_arm"]


def test_an_ik_chain_names_the_link_it_cannot_find(arm):
    model, _ = arm
    with pytest.raises(ValueError, match="^Link with name 'fore_am' not found in the model.$"):
        ik.IkChain(model, "fore_am")
