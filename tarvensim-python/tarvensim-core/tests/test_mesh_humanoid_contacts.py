"""The contacts a humanoid with mesh collision geoms (../shared/real-robots, beside the
repository) finds as it falls onto its floor from the file's state: about as many a
step as MuJoCo 2.2.2 finds on the same file (its copy without the two attributes 2.2.2
refuses, its mesh folder absolute): each hull pair gives the points its contact patch
needs, not a manifold of near-equal points."""

import pathlib
import statistics
import tempfile
import xml.etree.ElementTree

import pytest

import mujoco_stepper
import tarvensim
from conftest import REPO_ROOT

HUMANOID = REPO_ROOT.parent / "shared/real-robots/unitree_ros/robots/h1_2_description/h1_2.xml"
REFUSED_BY_MUJOCO = ("actuatorfrclimited", "actuatorfrcrange")
STEPS = 1000
RATIO = 1.3


def mujoco_copy(path: pathlib.Path, folder: pathlib.Path) -> pathlib.Path:
    tree = xml.etree.ElementTree.parse(path)
    for element in tree.iter():
        for attribute in REFUSED_BY_MUJOCO:
            element.attrib.pop(attribute, None)
    for compiler in tree.getroot().iter("compiler"):
        if "meshdir" in compiler.attrib:
            compiler.set("meshdir", str((path.parent / compiler.get("meshdir")).resolve()) + "/")
    copy = folder / path.name
    tree.write(copy)
    return copy


def our_contact_counts(path: pathlib.Path, steps: int) -> list[int]:
    model = tarvensim._load_model_from_mjcf_urdf_file(str(path))
    data = tarvensim.SceneData(model)
    query = model.get_contact_query(data)
    counts = []
    for _ in range(steps):
        model.step(data)
        counts.append(int(query.num_contacts))
    return counts


def test_the_mesh_humanoid_finds_about_as_many_contacts_a_step_as_mujoco():
    if not HUMANOID.exists():
        pytest.skip(f"the real robots are not there: {HUMANOID} (../shared/real-robots beside the repository)")
    if mujoco_stepper.library() is None:
        pytest.skip("MuJoCo 2.2.2 (Debian's libmujoco) is not installed")
    with tempfile.TemporaryDirectory() as folder:
        theirs = statistics.fmean(mujoco_stepper.contact_counts(mujoco_copy(HUMANOID, pathlib.Path(folder)), STEPS))
    ours = statistics.fmean(our_contact_counts(HUMANOID, STEPS))
    print(f"contacts per step over {STEPS} steps: tarvensim {ours:.2f}, MuJoCo {theirs:.2f}")
    assert theirs > 0
    assert theirs / RATIO <= ours <= theirs * RATIO
