"""Drafts against the native records: every record class's default converts to the
record default, and a scene read by the native JSON reader, drafted and converted
back, gives the same record."""

import pytest

from tarvensim import vsd
from vsd_support import probe  # noqa: F401
from conftest import REPO_ROOT

SCENES = REPO_ROOT / "testdata" / "scenes"


def test_every_record_class_default_is_the_record_default(probe):
    names = probe.record_names()
    assert len(names) == 72
    world = vsd.World()
    unlisted = {"TendonSet": type(world.tendon_set), "SsgiSettings": type(world.visual.ssgi),
                "ImpedanceDamping": type(vsd.Joint().friction_damping)}
    for name in names:
        cls = unlisted.get(name) or getattr(vsd, name)
        assert probe.native_debug(cls()) == probe.default_debug(name), name


def test_the_showcase_round_trips(probe):
    expected = (SCENES / "showcase.debug.txt").read_text().rstrip("\n")
    world = probe.draft_world_from_json((SCENES / "showcase.json").read_text())
    assert type(world) is vsd.World
    assert probe.native_debug(world) == expected


@pytest.mark.parametrize("scene", sorted(p.name for p in SCENES.glob("*.json")))
def test_each_scene_drafts_and_converts_back(scene, probe):
    text = (SCENES / scene).read_text()
    world = probe.draft_world_from_json(text)
    # Quaternions are normalised when read back from a draft, so a second round
    # changes nothing and a scene of unit quaternions comes back as it was read.
    once = probe.native_debug(world)
    assert probe.native_debug(probe.round_trip(world)) == once
    if scene not in ("free_box.json", "mesh_assets.json", "visuals.json"):
        assert once == probe.json_debug(text)
    # Assigning the parts to another world copies them through their records.
    copy = vsd.World()
    copy.hierarchy, copy.assets, copy.visual = world.hierarchy, world.assets, world.visual
    for part in ["hierarchy", "assets", "visual"]:
        assert probe.native_debug(getattr(copy, part)) == probe.native_debug(getattr(world, part))
