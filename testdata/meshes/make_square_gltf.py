#!/usr/bin/env python3
"""Writes square.gltf with square.bin, and square.glb holding the same document and data.

Mesh 0: one triangle primitive (float positions, normals, texture coordinates, u16 indices).
Mesh 1: a line primitive, then a triangle primitive without a mode (u8 indices, texture
coordinates as normalised u8)."""
import json
import struct

positions = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
normals = [(0, 0, 1)] * 4
texcoords = [(0, 0), (1, 0), (1, 1), (0, 0.5)]
indices = [0, 1, 2, 0, 2, 3]
texcoords_u8 = [(0, 0), (255, 0), (255, 255), (0, 51)]

blocks = [
    b"".join(struct.pack("<3f", *p) for p in positions),
    b"".join(struct.pack("<3f", *n) for n in normals),
    b"".join(struct.pack("<2f", *t) for t in texcoords),
    struct.pack("<6H", *indices),
    struct.pack("<6B", *indices),
    b"".join(struct.pack("<2B", *t) for t in texcoords_u8),
]
data = b""
views = []
for block in blocks:
    data += b"\0" * (-len(data) % 4)
    views.append({"buffer": 0, "byteOffset": len(data), "byteLength": len(block)})
    data += block
FLOAT, UBYTE, USHORT = 5126, 5121, 5123
accessors = [
    {"bufferView": 0, "componentType": FLOAT, "count": 4, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
    {"bufferView": 1, "componentType": FLOAT, "count": 4, "type": "VEC3"},
    {"bufferView": 2, "componentType": FLOAT, "count": 4, "type": "VEC2"},
    {"bufferView": 3, "componentType": USHORT, "count": 6, "type": "SCALAR"},
    {"bufferView": 4, "componentType": UBYTE, "count": 6, "type": "SCALAR"},
    {"bufferView": 5, "componentType": UBYTE, "normalized": True, "count": 4, "type": "VEC2"},
]
doc = {
    "asset": {"version": "2.0"},
    "buffers": [{"byteLength": len(data), "uri": "square.bin"}],
    "bufferViews": views,
    "accessors": accessors,
    "meshes": [
        {"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3, "mode": 4}]},
        {"primitives": [{"attributes": {"POSITION": 0}, "indices": 3, "mode": 1},
                        {"attributes": {"POSITION": 0, "TEXCOORD_0": 5}, "indices": 4}]},
    ],
}
open("square.gltf", "w").write(json.dumps(doc, indent=1) + "\n")
open("square.bin", "wb").write(data)

del doc["buffers"][0]["uri"]
text = json.dumps(doc, separators=(",", ":")).encode()
text += b" " * (-len(text) % 4)
data += b"\0" * (-len(data) % 4)
glb = struct.pack("<3I", 0x46546C67, 2, 28 + len(text) + len(data))
glb += struct.pack("<2I", len(text), 0x4E4F534A) + text + struct.pack("<2I", len(data), 0x004E4942) + data
open("square.glb", "wb").write(glb)
