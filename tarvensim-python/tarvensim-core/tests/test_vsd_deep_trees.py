"""Link trees thousands of links deep as drafts: read from files and text, built by
assignment, converted back, compiled, shown, walked and freed on the main thread and
on a thread with a 1 MiB stack (each in a child interpreter, so that a crash fails the
test instead of ending the run); and their conversion errors, the first in field
order as for a shallow tree."""

import pytest

from tarvensim import vsd
from vsd_support import probe  # noqa: F401

DEPTH = 5000

# Defines `on_thread(stack, body)`: runs `body` on the main thread (stack None) or on
# a thread started with that stack size, raising what it raised.
THREADS = """
import threading

def on_thread(stack, body):
    if stack is None:
        return body()
    threading.stack_size(stack)
    failures = []

    def run():
        try:
            body()
        except BaseException as error:
            failures.append(error)

    thread = threading.Thread(target=run)
    thread.start()
    thread.join()
    if failures:
        raise failures[0]
"""


def urdf_chain(depth: int) -> str:
    """A rope of `depth` 10 g spheres 2 cm apart on hinges, one link the next's parent."""
    inertial = ('<inertial><mass value="0.01"/>'
                '<inertia ixx="1e-6" ixy="0" ixz="0" iyy="1e-6" iyz="0" izz="1e-6"/></inertial>')
    links = "".join(
        f'<link name="l{i}">{inertial}<collision><geometry><sphere radius="0.01"/></geometry></collision></link>'
        for i in range(depth))
    joints = "".join(
        f'<joint name="j{i}" type="continuous"><parent link="l{i - 1}"/><child link="l{i}"/>'
        f'<origin xyz="0 0 -0.02"/><axis xyz="0 1 0"/></joint>' for i in range(1, depth))
    return f'<robot name="rope">{links}{joints}</robot>'


def mjcf_rope(depth: int, joint: str = '<joint type="hinge" axis="0 1 0"/>') -> str:
    """A rope of `depth` bodies, each nested in the one before, on hinges (welded
    without a joint)."""
    opening = "".join(f'<body name="b{i}" pos="0 0 -0.02">{joint}<geom type="sphere" size="0.01" mass="0.01"/>'
                      for i in range(depth))
    return f"<mujoco><worldbody>{opening}{'</body>' * depth}</worldbody></mujoco>"


LOADED = """
import gc
import sys
sys.path.insert(0, {fixtures!r})
from tarvensim import vsd
import vsd_probe

def chain(world):
    link, links = world.hierarchy.bodies[0].link, []
    while True:
        links.append(link)
        if not link.children:
            return links
        link = link.children[0]

def load_all():
    native = vsd_probe.loaded_debug({path!r})
    for world in (vsd.from_str(open({path!r}).read(), {format!r}, {path!r}), vsd._from_mjcf_urdf_file({path!r})):
        assert vsd_probe.native_debug(world) == native
        copy = world.deepcopy()
        assert copy is not world and vsd_probe.native_debug(copy) == native
        links = chain(world)
        assert len(links) == {depth} and links[-1].name == {last!r}
        assert repr(links[0]).startswith("PyLink {{ name: Some(")
        assert vsd.build(world).num_links == {depth}
        # A tree tied into a cycle is freed by the collector.
        links[-1].children.append(links[0])
        del world, copy, links
        gc.collect()
    print("loaded")

on_thread({stack}, load_all)
"""

FORMATS = [
    ("urdf", "urdf", urdf_chain, "l{}"),
    ("mjcf", "mjcf", mjcf_rope, "b{}"),
    ("mjcf-welded", "mjcf", lambda depth: mjcf_rope(depth, joint=""), "b{}"),
]
STACKS = [("main", None), ("1MiB", 1 << 20)]


@pytest.mark.parametrize("stack", [s[1] for s in STACKS], ids=[s[0] for s in STACKS])
@pytest.mark.parametrize("file_format, generate, name", [f[1:] for f in FORMATS], ids=[f[0] for f in FORMATS])
def test_a_deep_file_loads_converts_and_builds(run_python, fixture_library, tmp_path, stack, file_format, generate,
                                               name):
    path = tmp_path / f"deep.{'urdf' if file_format == 'urdf' else 'xml'}"
    path.write_text(generate(DEPTH))
    code = THREADS + LOADED.format(fixtures=str(fixture_library), path=str(path), format=file_format, depth=DEPTH,
                                   last=name.format(DEPTH - 1), stack=stack)
    child = run_python(code)
    assert child.returncode == 0, child.stderr
    assert child.stdout.strip() == "loaded"


# Top down, each assignment copies one new link, so the tree grows in time linear in
# its depth; a whole-tree assignment copies it once. Bottom up, appending to the stored
# list keeps the appended link itself.
BUILT = """
import gc
import sys
import time
sys.path.insert(0, {fixtures!r})
from tarvensim import vsd
import vsd_probe

def named(i):
    link = vsd.Link()
    link.name = f"l{{i}}"
    link.local_translation = [0, 0, -0.02]
    return link

def build_and_free():
    start = time.perf_counter()
    root = link = named(0)
    for i in range(1, {depth}):
        link.children = [named(i)]
        link = link.children[0]
    built = time.perf_counter() - start
    world = vsd.World()
    body = vsd.Body()
    body.link = root
    world.hierarchy.bodies = [body]
    assigned = time.perf_counter() - start - built
    tip = named({depth} - 1)
    for i in reversed(range({depth} - 1)):
        parent = named(i)
        parent.children.append(tip)
        tip = parent
    text = vsd_probe.native_debug(root)
    assert text.count("name: Some(") == {depth} and vsd_probe.native_debug(tip) == text
    assert vsd_probe.native_debug(world.deepcopy()) == vsd_probe.native_debug(world)
    print(f"{depth} links built in {{built:.2f}} s, the tree assigned in {{assigned:.2f}} s", file=sys.stderr)
    del root, link, body, world, tip, parent
    gc.collect()
    print("built")

on_thread({stack}, build_and_free)
"""


@pytest.mark.parametrize("stack", [s[1] for s in STACKS], ids=[s[0] for s in STACKS])
def test_a_deep_chain_built_by_assignment(run_python, fixture_library, stack):
    child = run_python(THREADS + BUILT.format(fixtures=str(fixture_library), depth=DEPTH, stack=stack))
    assert child.returncode == 0, child.stderr
    assert child.stdout.strip() == "built"
    print(child.stderr.strip())


def chain_of_links(depth: int):
    """The root and the tip of a chain of `depth` new links."""
    root = tip = vsd.Link()
    for _ in range(depth - 1):
        tip.children.append(vsd.Link())
        tip = tip.children[0]
    return root, tip


def short_position(link):
    """Leaves a 2-element inertia position in `link`, which conversion refuses."""
    link.inertial.pos = [1, 2, 3]
    link.inertial.pos.resize(2, refcheck=False)


def foreign_child(link):
    link.children.append(vsd.Geometry())


# A link's geometries convert after its children, its inertia before them.
@pytest.mark.parametrize(
    "edit, error, message",
    [
        (lambda root, tip: tip.children.append(root), ValueError, "Draft contains itself: Link"),
        (lambda root, tip: foreign_child(tip), TypeError, "'Geometry' object cannot be converted to 'Link'"),
        (lambda root, tip: short_position(tip), ValueError, "Expected 3 elements, got 2"),
        (lambda root, tip: root.geoms.append(5) or foreign_child(tip), TypeError,
         "'Geometry' object cannot be converted to 'Link'"),
        (lambda root, tip: short_position(root) or foreign_child(tip), ValueError, "Expected 3 elements, got 2"),
    ],
    ids=["cycle", "tip child", "tip inertia", "root geometry and tip child", "root inertia and tip child"],
)
def test_the_first_error_of_a_deep_chain_in_field_order(edit, error, message, probe):
    root, tip = chain_of_links(DEPTH)
    edit(root, tip)
    with pytest.raises(error) as raised:
        probe.native_debug(root)
    assert str(raised.value) == message
    other = vsd.Link()
    with pytest.raises(TypeError) as assigned:
        other.children = [root]
    assert str(assigned.value) == f"$.children[0]: {error.__name__}: {message}"
    # Neither conversion left a borrow behind.
    root.name = tip.name = "still usable"
