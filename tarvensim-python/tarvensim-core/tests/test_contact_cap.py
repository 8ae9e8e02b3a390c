"""The contact cap: one world keeps at most `model.options.max_contacts` contacts. Boxes laid
at one place overlap pairwise (n boxes make n(n-1)/2 touching pairs, each a manifold of at
most four points); a detection that finds more contacts than the cap fails with an error
naming it, before memory grows with the pairs, and leaves the joint state as it was."""

import collections

import numpy as np
import pytest

import tarvensim
from tarvensim import vsd

BOXES = 12
PAIRS = BOXES * (BOXES - 1) // 2
GEOMS = {"box": 'type="box" size=".1 .1 .1"', "sphere": 'size=".1"'}
BODY = '<body pos="0 0 1"><freejoint/><geom {}/></body>'


def coincident_mjcf(count: int, shape: str = "box") -> str:
    bodies = BODY.format(GEOMS[shape]) * count
    return f"<mujoco><worldbody>{bodies}</worldbody></mujoco>"


def coincident(count: int, shape: str = "box"):
    return vsd.build(vsd.from_str(coincident_mjcf(count, shape), "mjcf"))


def detect(model, data, call: str) -> None:
    if call == "step":
        model.step(data)
    else:
        tarvensim.forward_kinematic(model, data)


def num_contacts(model, data) -> int:
    return int(model.get_contact_query(data).num_contacts)


def contacts_found(model, call: str) -> int:
    """The contacts `call` finds from the initial state under the default cap."""
    data = tarvensim.SceneData(model)
    detect(model, data, call)
    return num_contacts(model, data)


@pytest.fixture(scope="module")
def model():
    return coincident(BOXES)


# (shape, count, call, most contacts a pair): 200 spheres make 19,900 candidate pairs,
# more than the narrow phase takes in one pass (16,384); each is found once all the same.
@pytest.mark.parametrize("shape, count, call, most", [
    ("box", BOXES, "step", 4),
    ("box", BOXES, "forward_kinematic", 4),
    ("sphere", 200, "forward_kinematic", 1),
])
def test_every_overlapping_pair_keeps_a_bounded_manifold(shape, count, call, most):
    model = coincident(count, shape)
    data = tarvensim.SceneData(model)
    detect(model, data, call)
    per_pair = collections.Counter((c.collider_index_a, c.collider_index_b) for c in data.low.get_contacts())
    assert len(per_pair) == count * (count - 1) // 2
    assert min(per_pair.values()) >= 1 and max(per_pair.values()) <= most
    assert num_contacts(model, data) == sum(per_pair.values())


# (call, cap as the contacts found plus this): at the cap the call keeps them all, one
# below it the call fails naming the cap; raised again, the same world goes on.
@pytest.mark.parametrize("call", ["step", "forward_kinematic"])
@pytest.mark.parametrize("spare", [1, 0, -1, None])
def test_a_detection_past_the_cap_fails_naming_it(model, call, spare):
    assert model.options.max_contacts == 100000
    found = contacts_found(model, call)
    data = tarvensim.SceneData(model)
    before = (np.array(data.dof_pos), np.array(data.dof_vel))
    cap = 0 if spare is None else found + spare
    try:
        model.options.max_contacts = cap
        if cap >= found:
            detect(model, data, call)
            assert num_contacts(model, data) == found
            return
        with pytest.raises(RuntimeError, match=f"^contact cap reached: more than {cap} contacts in one world after "
                                               rf"\d+ of {PAIRS} candidate pairs; raise model.options.max_contacts"):
            detect(model, data, call)
        np.testing.assert_array_equal(data.dof_pos, before[0])
        np.testing.assert_array_equal(data.dof_vel, before[1])
        assert num_contacts(model, data) == 0
        model.options.max_contacts = found
        detect(model, data, call)
        assert num_contacts(model, data) == found
    finally:
        model.options.max_contacts = 100000


@pytest.mark.parametrize("value, error", [(-1, OverflowError), (1.5, TypeError), ("7", TypeError), (True, TypeError)])
def test_the_cap_takes_a_count(model, value, error):
    with pytest.raises(error):
        model.options.max_contacts = value
    assert model.options.max_contacts == 100000


# A child process loads the scene, then lowers its soft address-space limit to what it
# maps then plus BUDGET_MIB and makes the call: the cap stops the detection, with neither
# a MemoryError nor a crash. Without the cap a step of 1,000 such boxes took 3.9 GB.
CHILD = """
    import os, resource, tempfile
    import tarvensim
    from tarvensim import vsd
    case, count = {case!r}, {count}
    if case == "urdf":
        inertial = ('<inertial><mass value="1"/>'
                    '<inertia ixx=".01" iyy=".01" izz=".01" ixy="0" ixz="0" iyz="0"/></inertial>')
        box = '<collision><geometry><box size=".2 .2 .2"/></geometry></collision>'
        links = "".join(f'<link name="c{{k}}">{{inertial}}{{box}}</link><joint name="j{{k}}" type="continuous">'
                        f'<parent link="base"/><child link="c{{k}}"/><axis xyz="0 0 1"/></joint>'
                        for k in range(count))
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "boxes.urdf")
            with open(path, "w") as f:
                f.write(f'<robot name="boxes"><link name="base">{{inertial}}</link>{{links}}</robot>')
            world = vsd._from_mjcf_urdf_file(path)
    else:
        world = vsd.from_str("<mujoco><worldbody>" + {body!r} * count + "</worldbody></mujoco>", "mjcf")
    model = vsd.build(world)
    data = tarvensim.SceneData(model)
    # The pool's threads and their stacks exist before the limit.
    small = vsd.build(vsd.from_str('<mujoco><worldbody><body><freejoint/><geom size=".1"/></body>'
                                   '</worldbody></mujoco>', "mjcf"))
    small.step_n(tarvensim.SceneData(small, batch=[64]), 2)
    mapped = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
    wanted = mapped + {budget} * 2**20
    soft, hard = resource.getrlimit(resource.RLIMIT_AS)
    if soft != resource.RLIM_INFINITY and soft < wanted:  # only ever lowered
        print("skip: the inherited address-space limit is lower")
        raise SystemExit
    resource.setrlimit(resource.RLIMIT_AS, (wanted, hard))
    try:
        if case == "fk":
            tarvensim.forward_kinematic(model, data)
        else:
            model.step(data)
        print("done")
    except BaseException as error:
        print(type(error).__name__, error)
    print(f"peak RSS {{resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024:.0f}} MiB")
"""

BUDGET_MIB = 1024


@pytest.mark.parametrize("case, count", [("fk", 2000), ("step", 2000), ("urdf", 4000)])
def test_crowded_scenes_stop_at_the_cap_within_bounded_memory(run_python, case, count):
    done = run_python(CHILD.format(case=case, count=count, budget=BUDGET_MIB, body=BODY.format(GEOMS["box"])))
    assert done.returncode == 0, done.stderr
    print(done.stdout)
    if done.stdout.startswith("skip"):
        pytest.skip(done.stdout.strip())
    assert done.stdout.startswith("RuntimeError contact cap reached: more than 100000 contacts in one world"), \
        done.stdout
