"""A str with no UTF-8 form (one holding a lone surrogate, '\udcff') is taken or refused
in the module's words wherever the public API takes text: a name to look up raises
KeyError with it (in a list too), other text ValueError "{argument}: <Python's
reason>", a draft's field its path error, and a keyword with it is an unexpected
keyword. No refusal shows pybind11's own words."""

import shutil

import pytest

import tarvensim
from public_api import own_methods, parameter_names, public_functions_and_classes
from tarvensim import planner, vsd

LONE_SURROGATE = "\udcff"
REASON = "'utf-8' codec can't encode character '\\udcff' in position 0: surrogates not allowed"
PYBIND11_WORDS = ("Unable to cast", "incompatible function arguments", "incompatible constructor arguments",
                  "PYBIND11", "Invoked with")
HELD = [0, 0, 0, 0, 0, 0, 1]
KEYED = ("__getitem__", "__setitem__", "__contains__")

SCENE = """
<mujoco>
  <asset><hfield name="ground" nrow="2" ncol="2" size="1 1 0.1 0.1" elevation="0 1 1 0"/></asset>
  <worldbody>
    <geom type="plane" size="5 5 0.1"/>
    <geom type="hfield" hfield="ground" pos="8 0 0"/>
    <camera name="front" pos="0 -2 1" xyaxes="1 0 0 0 0 1"/>
    <body name="arm" pos="0 0 1">
      <joint name="hinge" type="hinge" axis="0 1 0"/>
      <geom name="ball" type="sphere" size="0.1"/>
      <site name="tip" pos="0 0 -0.1"/>
    </body>
    <body name="box" pos="1 0 0.1">
      <freejoint/>
      <geom type="box" size="0.1 0.1 0.1"/>
      <geom type="capsule" size="0.05 0.1" pos="0 0 0.2"/>
      <geom type="cylinder" size="0.05 0.1" pos="0 0 0.4"/>
      <geom type="ellipsoid" size="0.05 0.1 0.1" pos="0 0 0.6"/>
    </body>
    <body name="slider" pos="2 0 1">
      <joint name="slide" type="slide" axis="1 0 0"/>
      <geom type="sphere" size="0.05"/>
    </body>
    <body name="target" pos="0 2 1" mocap="true"><geom type="sphere" size="0.05" contype="0" conaffinity="0"/></body>
  </worldbody>
  <actuator>
    <motor name="drive" joint="hinge"/>
    <position name="hold" joint="slide" kp="10"/>
    <velocity name="spin" joint="slide" kv="1"/>
  </actuator>
  <sensor><jointpos name="angle" joint="hinge"/></sensor>
  <keyframe><key name="rest" qpos="0 1 0 0.1 0 0 0 1 0"/></keyframe>
</mujoco>
"""


@pytest.fixture(scope="module")
def model():
    return tarvensim.load_mjcf_str(SCENE)


@pytest.fixture
def in_scratch_folder(tmp_path, monkeypatch):
    """A text taken as a path names a file in an empty folder, removed afterwards."""
    monkeypatch.chdir(tmp_path)
    yield tmp_path
    for entry in tmp_path.iterdir():
        shutil.rmtree(entry) if entry.is_dir() else entry.unlink()


@pytest.fixture
def render_app(request):
    """The module's headless render app, where the module renders."""
    return request.getfixturevalue("headless_app") if hasattr(tarvensim, "render") else None


def instances(model, data, render_app):
    """An instance of each class the calls need as `self`: the model, its data and
    elements, the render app, what their attributes and lists hold, and every class
    that can be made without arguments."""
    made = [model, data, model.get_link("arm"), model.get_joint("hinge"), model.get_body("arm"),
            model.get_geom("ball"), model.get_site("tip"), model.get_actuator("drive"), model.cameras["front"],
            model.get_floating_base(0), model.cameras, model.get_hfield("ground")]
    chain = tarvensim.ik.IkChain(model, "arm")
    made += [chain, planner.MotionPlanner(chain)]
    if render_app is not None:
        made.append(render_app)
    classes = public_functions_and_classes()[1]
    for class_ in classes:
        if not any(type(instance) is class_ for instance in made):
            try:
                made.append(class_())
            except Exception:
                pass
    # Two levels of what their attributes give, and the items of their lists.
    for _ in range(2):
        for instance in list(made):
            for key in dir(instance):
                if key.startswith("_"):
                    continue
                try:
                    value = getattr(instance, key)
                except Exception:
                    continue
                for item in value[:100] if isinstance(value, (list, tuple)) else [value]:
                    if type(item) in classes and not any(type(other) is type(item) for other in made):
                        made.append(item)
    return {type(instance): instance for instance in made}


def words_of(call):
    """The refusal of `call` as "Type: text", or None when it is taken."""
    try:
        call()
    except Exception as error:
        return f"{type(error).__name__}: {error}"
    return None


def calls_with_the_text(model, data, made):
    """Each public function, constructor and method (of an instance made) with the text
    in each of its parameters (in every other one too, but for the model and the data),
    and with the text as a keyword."""
    known = {"model": model, "data": data}
    functions, classes = public_functions_and_classes()
    targets = [(function.__name__, function) for function in functions]
    for class_ in classes:
        targets.append((class_.__name__, class_))
        if class_ in made:
            # Special methods take anything (__exit__ closes a render app) but a key.
            targets += [(f"{class_.__name__}.{key}", getattr(made[class_], key)) for key, _ in own_methods(class_)
                        if not key.startswith("__") or key in KEYED]
    for name, target in targets:
        parameters = [p for p in parameter_names(target) or [] if p not in ("$self", "self")]
        for k, parameter in enumerate(parameters):
            arguments = [known.get(p, LONE_SURROGATE) for p in parameters]
            arguments[k] = LONE_SURROGATE
            yield f"{name}({parameter})", lambda t=target, a=arguments: t(*a)
        yield f"{name}(**{{text: 1}})", lambda t=target: t(**{LONE_SURROGATE: 1})


def fields_set_to_the_text(made):
    """Each settable field of each instance set to the text, to a list and to a dict
    holding it."""
    for class_, instance in made.items():
        for key, member in vars(class_).items():
            if key.startswith("_") or not hasattr(member, "__set__"):
                continue
            for value in (LONE_SURROGATE, [LONE_SURROGATE], {LONE_SURROGATE: 1.0}):
                yield f"{class_.__name__}.{key} = {value!r}", instance, key, value


def test_no_argument_or_field_refuses_the_text_in_pybind11s_words(model, render_app, in_scratch_folder):
    data = tarvensim.SceneData(model)
    made = instances(model, data, render_app)
    calls, taken, leaks = 0, 0, []
    for label, call in calls_with_the_text(model, data, made):
        calls += 1
        words = words_of(call)
        taken += words is None
        if words is not None and any(part in words for part in PYBIND11_WORDS):
            leaks.append(f"{label} -> {words}")
    for label, instance, key, value in fields_set_to_the_text(made):
        calls += 1
        before = repr(getattr(instance, key, None))
        words = words_of(lambda: setattr(instance, key, value))
        if words is None:
            taken += 1
            continue
        if any(part in words for part in PYBIND11_WORDS):
            leaks.append(f"{label} -> {words}")
        # A refused assignment leaves the field as it was (where its repr shows no
        # address, which a new wrapper on every read changes).
        assert "0x" in before or repr(getattr(instance, key, None)) == before, label
    print(f"{calls} calls and assignments with the text, {taken} taken")
    assert calls > 1000
    assert leaks == []


@pytest.mark.parametrize(
    "call, error, text",
    [
        (lambda m: tarvensim.load_mjcf_str(LONE_SURROGATE), ValueError, f"mjcf: {REASON}"),
        (lambda m: vsd.from_str("<mujoco/>", LONE_SURROGATE), ValueError, f"format: {REASON}"),
        (lambda m: vsd.Camera(LONE_SURROGATE), ValueError, f"name: {REASON}"),
        (lambda m: vsd.Camera(name=LONE_SURROGATE), ValueError, f"name: {REASON}"),
        (lambda m: setattr(vsd.Camera(), "name", LONE_SURROGATE), TypeError,
         f"$.name: UnicodeEncodeError: {REASON}"),
        (lambda m: setattr(vsd.Joint(), "name", LONE_SURROGATE), TypeError,
         f"$.name: UnicodeEncodeError: {REASON}"),
        (lambda m: setattr(vsd.AssetSpecs(), "meshes", {LONE_SURROGATE: vsd.MeshData()}), TypeError,
         f"$.meshes['\\udcff'].<key>: UnicodeEncodeError: {REASON}"),
        (lambda m: setattr(m.cameras["front"], "position_track", LONE_SURROGATE), ValueError, f"track: {REASON}"),
        (lambda m: m.step(tarvensim.SceneData(m), **{LONE_SURROGATE: 1}), TypeError,
         "SceneModel.step() got an unexpected keyword argument '\\udcff'"),
        (lambda m: vsd.Camera(**{LONE_SURROGATE: 1}), TypeError,
         "Camera() got an unexpected keyword argument '\\udcff'"),
        (lambda m: vsd.Link(**{LONE_SURROGATE: 1}), TypeError,
         "Link.__new__() got an unexpected keyword argument '\\udcff'"),
    ],
    ids=["load_mjcf_str", "from_str format", "Camera by position", "Camera by keyword", "Camera.name",
         "Joint.name", "AssetSpecs.meshes key", "camera position_track", "keyword of a method",
         "keyword of a draft constructor", "keyword of a constructor without parameters"],
)
def test_the_text_is_refused_naming_its_argument_or_field(model, call, error, text):
    with pytest.raises(error) as caught:
        call(model)
    assert type(caught.value) is error and str(caught.value) == text


def arm_planner(model):
    return planner.MotionPlanner(tarvensim.ik.IkChain(model, "arm"))


# Each list of names, and the call giving one name in the same place.
NAME_LISTS = {
    "set_excluded_bodies": (lambda m, names: arm_planner(m).set_excluded_bodies(m, names),
                            lambda m, name: arm_planner(m).set_excluded_bodies(m, [name])),
    "attach_body ignored_gripper_link_names": (
        lambda m, names: arm_planner(m).attach_body(m, "box", "arm", names, HELD),
        lambda m, name: arm_planner(m).attach_body(m, name, "arm", [], HELD)),
    "get_sensor_values": (lambda m, names: m.get_sensor_values(names, tarvensim.SceneData(m)),
                          lambda m, name: m.get_sensor_value(name, tarvensim.SceneData(m))),
}


@pytest.mark.parametrize("in_list, alone", NAME_LISTS.values(), ids=NAME_LISTS.keys())
@pytest.mark.parametrize("name", [LONE_SURROGATE, "nowhere"])
def test_a_name_in_a_list_is_refused_as_the_name_alone_is(model, in_list, alone, name):
    with pytest.raises(Exception) as single:
        alone(model, name)
    with pytest.raises(Exception) as listed:
        in_list(model, ["arm", name] if in_list is not NAME_LISTS["get_sensor_values"][0] else ["angle", name])
    assert type(listed.value) is type(single.value) and listed.value.args == single.value.args
    if name == LONE_SURROGATE:
        assert type(listed.value) is KeyError and listed.value.args == (LONE_SURROGATE,)


class FromNowhere:
    """An object whose class names a module with no UTF-8 form."""


FromNowhere.__module__ = LONE_SURROGATE


class RefusedIndex:
    """An index whose own refusal has no UTF-8 form."""

    def __index__(self):
        raise TypeError(f"no index {LONE_SURROGATE}")


@pytest.mark.parametrize(
    "call, text",
    [
        (lambda m: m.get_link(FromNowhere()), "arg: expected str or int, got FromNowhere"),
        (lambda m: tarvensim.init_thread_pool(RefusedIndex()), "argument 'num_threads': no index \\udcff"),
    ],
    ids=["module of the value's class", "the value's own refusal"],
)
def test_a_refusal_quotes_text_without_utf8_form_escaped(model, call, text):
    with pytest.raises(TypeError) as caught:
        call(model)
    assert str(caught.value) == text
