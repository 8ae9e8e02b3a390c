#!/usr/bin/env python3
"""Writes the deep seeds of the fuzz targets: models, stages and meshes whose trees nest
DEPTH levels (bodies in bodies, nodes in nodes, links chained by joints; prims in prims
USD_DEPTH levels), so that every corpus run reaches the readers' deep paths. They are generated when the
corpus runs (CTest's fuzz.deep_seeds, scripts/fuzz), never stored.

  fuzz/make_deep_seeds.py OUT_DIR     writes OUT_DIR/<target>/deep-*

Deep enough to catch a reader that recurses once per level, shallow enough that the
seeds and the mutants cut from them read in moments.
"""

import json
import sys
from pathlib import Path

from make_seeds import msgpack

DEPTH = 5000
# A prim's path names all its ancestors, so reading a stage takes time with the square
# of its depth: a chain of 1,200 prims reads within the driver's 1 s under the sanitizers.
USD_DEPTH = 1200


def nested(levels: int, open_: str, inner: str, close: str) -> str:
    return open_ * levels + inner + close * levels


def mjcf() -> str:
    """A rope: each body inside the one before, hinged to it."""
    body = '<body pos="0 0 -0.02"><joint type="hinge" axis="0 1 0"/><geom size=".01"/>'
    return "<mujoco><worldbody>" + nested(DEPTH, body, "", "</body>") + "</worldbody></mujoco>\n"


def urdf_chain() -> str:
    """Links chained by fixed joints: the URDF link tree."""
    parts = ['<robot name="chain">', '<link name="l0"/>']
    for i in range(1, DEPTH):
        parts.append(f'<link name="l{i}"/><joint name="j{i}" type="fixed"><parent link="l{i - 1}"/>'
                     f'<child link="l{i}"/></joint>')
    return "\n".join(parts + ["</robot>\n"])


def urdf_elements() -> str:
    """Nested elements the URDF reader does not know, inside a link."""
    return '<robot name="deep"><link name="base">' + nested(DEPTH, "<a>", "", "</a>") + "</link></robot>\n"


def usda() -> str:
    """Prims each inside the one before, a cube at the bottom."""
    return "#usda 1.0\n" + nested(USD_DEPTH, 'def "P" {\n', 'def Cube "C" {}\n', "}")


def dae() -> str:
    """A triangle instanced at the bottom of nested nodes."""
    head = ('<?xml version="1.0"?><COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">'
            '<library_geometries><geometry id="g"><mesh><source id="p">'
            '<float_array id="pa" count="9">0 0 0 1 0 0 0 1 0</float_array><technique_common>'
            '<accessor source="#pa" count="3" stride="3"><param name="X" type="float"/><param name="Y" type="float"/>'
            '<param name="Z" type="float"/></accessor></technique_common></source>'
            '<vertices id="v"><input semantic="POSITION" source="#p"/></vertices><triangles count="1">'
            '<input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles></mesh></geometry>'
            '</library_geometries><library_visual_scenes><visual_scene id="s">')
    tail = '</visual_scene></library_visual_scenes><scene><instance_visual_scene url="#s"/></scene></COLLADA>\n'
    return head + nested(DEPTH, "<node><translate>0 0 1</translate>", '<instance_geometry url="#g"/>', "</node>") + tail


def gltf_nodes() -> str:
    """A chain of nodes, each the only child of the one before."""
    nodes = [{"children": [i + 1]} for i in range(DEPTH - 1)] + [{}]
    return json.dumps({"asset": {"version": "2.0"}, "nodes": nodes}, separators=(",", ":"))


def gltf_extras() -> str:
    """Arrays nested in a node's extras."""
    return '{"asset":{"version":"2.0"},"nodes":[{"extras":' + nested(DEPTH, "[", "0", "]") + "}]}"


# The scene descriptor's rope as text and as MessagePack, built level by level: Python's
# own JSON writer recurses and stops at a thousand levels.
LINK = {"local_translation": [0, 0, -0.02], "joints": [{"name": "hinge"}]}
LEAF = {"name": "tip", "geoms": [{"name": "g", "shape": "Sphere", "size": [0.01, 0, 0]}]}


def scene_json() -> bytes:
    """A rope of links, each the only child of the one before, as the scene descriptor nests them."""
    fields = json.dumps(LINK, separators=(",", ":"))[1:-1]
    opens = "".join(f'{{"name":"l{i}",{fields},"children":[' for i in range(DEPTH - 1))
    link = opens + json.dumps(LEAF, separators=(",", ":")) + "]}" * (DEPTH - 1)
    return ('{"name":"rope","hierarchy":{"bodies":[{"link":' + link + "}]}}").encode()


def scene_msgpack() -> bytes:
    """The rope of `scene_json` in MessagePack: a map's and an array's lengths come first,
    so the levels are prefixes and the tip ends the value."""
    fields = b"".join(msgpack(key) + msgpack(value) for key, value in LINK.items())
    prefixes = [bytes([0x80 | (len(LINK) + 2)]) + msgpack("name") + msgpack(f"l{i}") + fields + msgpack("children") +
                b"\x91" for i in range(DEPTH - 1)]
    top = (b"\x82" + msgpack("name") + msgpack("rope") + msgpack("hierarchy") + b"\x81" + msgpack("bodies") + b"\x91" +
           b"\x81" + msgpack("link"))
    return top + b"".join(prefixes) + msgpack(LEAF)


def seeds() -> dict[str, dict[str, bytes]]:
    rope_json, rope_msgpack = scene_json(), scene_msgpack()
    corpora = {
        "mjcf": {"rope.xml": mjcf().encode()},
        "urdf": {"chain.urdf": urdf_chain().encode(), "elements.urdf": urdf_elements().encode()},
        "usd": {"chain.usda": usda().encode()},
        "dae": {"nodes.dae": dae().encode()},
        "gltf": {"nodes.gltf": gltf_nodes().encode(), "extras.gltf": gltf_extras().encode()},
        "vsd_json": {"rope.json": rope_json},
        "vsd_msgpack": {"rope.vsdb": rope_msgpack},
        "composition": {"rope.json": rope_json, "rope.vsdb": rope_msgpack},
    }
    corpora["scene"] = {f"{target}_{name}": content for target in ("mjcf", "urdf", "composition")
                        for name, content in corpora[target].items()}
    return corpora


def main() -> None:
    if len(sys.argv) != 2:
        sys.exit("usage: make_deep_seeds.py OUT_DIR")
    out = Path(sys.argv[1])
    for target, files in seeds().items():
        directory = out / target
        directory.mkdir(parents=True, exist_ok=True)
        for name, content in files.items():
            (directory / ("deep-" + name)).write_bytes(content)


if __name__ == "__main__":
    main()
