"""Borrows and cycles: a draft inside the value assigned to its own attribute, a draft
that contains itself, cycle collection of drafts, faults and errors leaving no
borrow behind."""

import gc
import weakref

import pytest

from tarvensim import vsd
from vsd_support import probe  # noqa: F401


def test_a_link_assigned_into_its_own_children():
    link = vsd.Link()
    children = link.children
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        link.children = [link]
    assert link.children is children and children == []
    link.name = "still usable"
    assert link.name == "still usable"


def test_a_parent_put_into_a_grandchild():
    parent, child, grandchild = vsd.Link(), vsd.Link(), vsd.Link()
    child.children.append(grandchild)
    parent.children.append(child)
    before = grandchild.children
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        grandchild.children = [parent]
    assert grandchild.children is before and before == []


def test_a_link_appended_to_its_own_children(probe):
    link, other = vsd.Link(), vsd.Link()
    link.children.append(link)
    with pytest.raises(ValueError, match="^Draft contains itself: Link$"):
        probe.native_debug(link)
    with pytest.raises(TypeError, match=r"^\$\.children\[0\]: ValueError: Draft contains itself: Link$"):
        other.children = [link]
    assert other.children == []
    # The failed conversions left no borrow: the link is assigned to as usual.
    link.name = "cycle"
    assert link.name == "cycle"


class Marker:
    """A weakly referable object to watch a cycle being freed."""


def test_drafts_take_part_in_cycle_collection():
    link = vsd.Link()
    link.children.append(link)
    marker = Marker()
    link.geoms.append(marker)
    watched = weakref.ref(marker)
    del link, marker
    gc.collect()
    assert watched() is None


def test_a_stored_list_may_hold_its_owner_only_until_conversion():
    world = vsd.World()
    world.hierarchy.bodies.append(world)
    with pytest.raises(TypeError, match=r"^\$\.hierarchy: TypeError: 'World' object cannot be converted to 'Body'$"):
        vsd.World().hierarchy = world.hierarchy


def test_a_draft_assigned_or_read_while_its_setter_runs():
    link = vsd.Link()

    def assigning():
        link.name = "x"
        yield vsd.Geometry()

    def reading():
        yield from link.geoms

    # The borrow errors arise inside the iteration, whose errors carry the path.
    with pytest.raises(TypeError, match=r"^\$\.geoms: RuntimeError: Already borrowed$"):
        link.geoms = assigning()
    with pytest.raises(TypeError, match=r"^\$\.geoms: RuntimeError: Already mutably borrowed$"):
        link.geoms = reading()
    assert link.geoms == [] and link.name is None
    link.geoms = [vsd.Geometry()]
    assert len(link.geoms) == 1


def test_a_key_repr_that_raises_is_dropped():
    assets = vsd.AssetSpecs()

    class Reading(str):
        def __repr__(self):
            return repr(assets.meshes)

    assets.meshes = {Reading("k"): vsd.MeshAsset()}
    assert list(assets.meshes) == ["k"]


def test_the_replaced_value_is_released_after_the_assignment_ends():
    link = vsd.Link()
    seen = []

    class Watcher:
        def __del__(self):
            seen.append(link.name)

    link.geoms.append(Watcher())
    link.name = "kept"
    link.geoms = []
    assert seen == ["kept"]
