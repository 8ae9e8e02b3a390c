#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (corpus/<target>/seed-*) from the fixtures
in testdata/, and their dictionaries (dict/<target>.dict) from the names the readers
declare. Files named regress-* (inputs of fixed findings) are left alone.

A seed that needs more files than its main one is a bundle (support/include/tarven_fuzz/
file_bundle.hpp): "%%file <path>" parts, the main file first, paths relative to
testdata/. The files a fixture refers to (quoted or attribute paths, resolved against its
directory and, for MJCF, its mesh and texture directories; package.xml in a URDF file's
directory and above) are taken along, and the files they refer to in turn.

Run from anywhere: fuzz/make_seeds.py
"""

import json
import re
import struct
from pathlib import Path

FUZZ = Path(__file__).resolve().parent
TESTDATA = FUZZ.parent / "testdata"
QUOTED = re.compile(r'"([^"\n]{1,200})"')
# USD asset paths: @path@.
ASSET = re.compile(r'@([^@\n]{1,200})@')


def referenced_files(path: Path) -> list[Path]:
    """Existing files of testdata/ that the text of `path` names."""
    if path.suffix.lower() in (".png", ".bin", ".glb", ".stl"):
        return []
    text = path.read_text(errors="replace")
    bases = [path.parent]
    for directory in re.findall(r'(?:meshdir|texturedir|assetdir)="([^"]*)"', text):
        bases.append(path.parent / directory)
    found = []
    names = QUOTED.findall(text) + (ASSET.findall(text) if path.suffix.lower() == ".usda" else [])
    for name in names:
        for base in bases:
            candidate = (base / name).resolve()
            if candidate.is_file() and TESTDATA in candidate.parents and candidate != path.resolve():
                found.append(candidate)
    if path.suffix.lower() == ".urdf":
        for directory in [path.parent, *path.parent.parents]:
            if directory == TESTDATA.parent:
                break
            if (directory / "package.xml").is_file():
                found.append((directory / "package.xml").resolve())
    return found


def bundle(main: Path, main_bytes: bytes | None = None) -> bytes:
    """The main file and every file it refers to, directly or through others."""
    files = [main.resolve()]
    for path in files:
        for other in referenced_files(path):
            if other not in files:
                files.append(other)
    parts = []
    for index, path in enumerate(files):
        content = main_bytes if index == 0 and main_bytes is not None else path.read_bytes()
        header = b"%%file " if index == 0 else b"\n%%file "
        parts.append(header + str(path.relative_to(TESTDATA)).encode() + b"\n" + content)
    return b"".join(parts)


def msgpack(value) -> bytes:
    """MessagePack of a JSON value: the smallest integer encodings, floats as float64."""
    if value is None:
        return b"\xc0"
    if value is True:
        return b"\xc3"
    if value is False:
        return b"\xc2"
    if isinstance(value, int):
        if 0 <= value < 0x80:
            return bytes([value])
        if -32 <= value < 0:
            return struct.pack("b", value)
        if 0 <= value < 2**32:
            return b"\xce" + struct.pack(">I", value)
        return b"\xd3" + struct.pack(">q", value)
    if isinstance(value, float):
        return b"\xcb" + struct.pack(">d", value)
    if isinstance(value, str):
        data = value.encode()
        if len(data) < 32:
            return bytes([0xA0 | len(data)]) + data
        return b"\xd9" + bytes([len(data)]) + data if len(data) < 256 else b"\xda" + struct.pack(">H", len(data)) + data
    if isinstance(value, list):
        head = bytes([0x90 | len(value)]) if len(value) < 16 else b"\xdc" + struct.pack(">H", len(value))
        return head + b"".join(msgpack(item) for item in value)
    head = bytes([0x80 | len(value)]) if len(value) < 16 else b"\xde" + struct.pack(">H", len(value))
    return head + b"".join(msgpack(key) + msgpack(item) for key, item in value.items())


def binary_hfield(rows: int, cols: int) -> bytes:
    samples = [float((r * cols + c) % 5) * 0.25 for r in range(rows) for c in range(cols)]
    return struct.pack("<II", rows, cols) + struct.pack(f"<{len(samples)}f", *samples)


def scene_json_files() -> list[Path]:
    return sorted(p for p in (TESTDATA / "scenes").glob("*.json"))


def ktx2(vk_format: int, texel: list[int], type_size: int, edge: int, levels: int, faces: int,
         scheme: int = 0) -> bytes:
    """A KTX 2.0 file of square levels whose texels are all `texel` (bytes), laid out as our
    writer lays them out: header, index, level index, an RGBSDA descriptor of one sample per
    channel, no key/value data, levels smallest first on lcm(texel size, 4) boundaries."""
    size = len(texel)
    channels = size // type_size
    is_float = type_size > 1
    samples = b"".join(
        struct.pack("<IIII", (i * type_size * 8) | ((type_size * 8 - 1) << 16) |
                    (((i if i < 3 else 15) | (0xC0 if is_float else 0)) << 24), 0,
                    0xBF800000 if is_float else 0, 0x3F800000 if is_float else 255)
        for i in range(channels))
    block = struct.pack("<IIIII", 0, 2 | ((24 + len(samples)) << 16), 1 | (1 << 8) | (1 << 16), 0, size) + \
        b"\x00" * 4 + samples
    dfd = struct.pack("<I", 4 + len(block)) + block
    data_offset = 80 + 24 * levels + len(dfd)
    alignment = size * 4 // __import__("math").gcd(size, 4)
    offsets, body, end = {}, b"", data_offset
    for level in reversed(range(levels)):
        start = -(-end // alignment) * alignment
        image = bytes(texel) * (max(1, edge >> level) ** 2) * faces
        body += b"\x00" * (start - end) + image
        offsets[level] = (start, len(image))
        end = start + len(image)
    header = bytes([0xAB, 0x4B, 0x54, 0x58, 0x20, 0x32, 0x30, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A])
    header += struct.pack("<9I", vk_format, type_size, edge, edge, 0, 0, faces, levels, scheme)
    header += struct.pack("<IIIIQQ", 80 + 24 * levels, len(dfd), 0, 0, 0, 0)
    for level in range(levels):
        header += struct.pack("<QQQ", offsets[level][0], offsets[level][1], offsets[level][1])
    return header + dfd + body


SPLAT_PROPERTIES = ["x", "y", "z", "f_dc_0", "f_dc_1", "f_dc_2", "opacity", "scale_0", "scale_1", "scale_2",
                    "rot_0", "rot_1", "rot_2", "rot_3"]
PLY_TYPES = {"char": "b", "uchar": "B", "short": "h", "ushort": "H", "int": "i", "uint": "I", "float": "f",
             "double": "d", "int8": "b", "uint8": "B", "int16": "h", "uint16": "H", "int32": "i", "uint32": "I",
             "float32": "f", "float64": "d"}


def ply(properties: list[tuple[str, str]], rows: list[list[float]], newline: str = "\n",
        trailer: str = "") -> bytes:
    """A binary little-endian PLY file: one vertex element of (type, name) scalar
    properties holding `rows`, then the header lines of `trailer` (later elements)."""
    lines = ["ply", "format binary_little_endian 1.0", "comment written by make_seeds.py",
             f"element vertex {len(rows)}"]
    lines += [f"property {kind} {name}" for kind, name in properties] + ([trailer] if trailer else [])
    header = newline.join(lines + ["end_header"]) + newline
    layout = "<" + "".join(PLY_TYPES[kind] for kind, _ in properties)
    return header.encode() + b"".join(struct.pack(layout, *row) for row in rows)


def ply_seeds() -> dict[str, bytes]:
    """Gaussian clouds as splat trainers write them (float properties, normals and higher
    harmonics beside the ones read), of other scalar types, and bare point clouds."""
    trained = [("float", n) for n in ["x", "y", "z", "nx", "ny", "nz"]] + \
        [("float", n) for n in SPLAT_PROPERTIES[3:6] + [f"f_rest_{i}" for i in range(3)] + SPLAT_PROPERTIES[6:]]
    splat = [1.0, -2.0, 0.5, 0.0, 0.0, 1.0, 0.3, -0.2, 0.9, 0.0, 0.1, 0.0, 2.0, -1.0, -1.5, -0.5, 1.0, 0.0, 0.0, 0.0]
    typed = [("double", "x"), ("double", "y"), ("double", "z"), ("uchar", "f_dc_0"), ("char", "f_dc_1"),
             ("short", "f_dc_2"), ("ushort", "opacity"), ("int", "scale_0"), ("uint", "scale_1"),
             ("float64", "scale_2"), ("int8", "rot_0"), ("uint8", "rot_1"), ("int16", "rot_2"), ("float32", "rot_3")]
    return {
        "trained.ply": ply(trained, [splat, [v * 0.5 for v in splat], [0.0] * len(splat)]),
        "typed_crlf.ply": ply(typed, [[0.25, 1e10, -3.0, 255, -128, -7, 9, -2, 3, 0.0, 0, 0, 0, 0]], "\r\n"),
        "with_faces.ply": ply([("float", n) for n in SPLAT_PROPERTIES], [[0.0] * 14, [1.0] * 14],
                              trailer="element face 1\nproperty list uchar int vertex_indices"),
        "points.ply": ply([("float", "x"), ("float", "y"), ("float", "z"), ("uchar", "red")],
                          [[0.0, 0.0, 0.0, 1], [1.0, 2.0, 3.0, 2], [-4.0, 5.5, 0.25, 3]]),
        "points_double.ply": ply([("double", "z"), ("double", "y"), ("double", "x")], [[1.0, 2.0, 3.0]]),
        "empty.ply": ply([("float", n) for n in SPLAT_PROPERTIES], []),
    }


# A material whose shader reads an MDL source, the MDL file bundled with the stage.
MDL_STAGE = (
    b'%%file stage.usda\n#usda 1.0\n'
    b'def Material "Red" {\n    token outputs:mdl:surface.connect = </Red/Shader.outputs:out>\n'
    b'    def Shader "Shader" {\n        uniform asset info:mdl:sourceAsset = @red.mdl@\n'
    b'        uniform token info:mdl:sourceAsset:subIdentifier = "Red"\n    }\n}\n'
    b'def Cube "Box" { rel material:binding = </Red> }\n'
    b'\n%%file red.mdl\nmdl 1.4;\nimport ::tex::*;\n// the base material\n'
    b'export material Red(*) = OmniPBR(\n    diffuse_color_constant: color(0.8, 0.1, 0.1), /* red */\n'
    b'    diffuse_texture: texture_2d("tex/red.png", ::tex::gamma_srgb)\n);\n'
    b'export material Glass(*) = OmniGlass(glass_color: float3(0.2, 0.3, 0.4));\n'
)


def seeds() -> dict[str, dict[str, bytes]]:
    mjcf = sorted(TESTDATA.glob("mjcf/**/*.xml"))
    urdf = sorted(TESTDATA.glob("urdf/*.urdf"))
    compositions = sorted((TESTDATA / "scenes" / "composition").iterdir())
    meshes = TESTDATA / "meshes"
    corpora: dict[str, dict[str, bytes]] = {
        "vsd_json": {p.name: p.read_bytes() for p in scene_json_files()},
        "vsd_msgpack": {p.stem + ".vsdb": msgpack(json.loads(p.read_text())) for p in scene_json_files()},
        "mjcf": {str(p.relative_to(TESTDATA / "mjcf")).replace("/", "_"): bundle(p) for p in mjcf},
        "urdf": {p.name: bundle(p) for p in urdf},
        "composition": {p.name: bundle(p) for p in compositions + scene_json_files()},
        "stl": {p.name: p.read_bytes() for p in sorted(meshes.glob("*.stl"))},
        "obj": {p.name: p.read_bytes() for p in sorted(TESTDATA.glob("**/*.obj"))},
        "gltf": {"square.gltf": bundle(meshes / "square.gltf"), "square.glb": (meshes / "square.glb").read_bytes()},
        "dae": {p.name: p.read_bytes() for p in sorted(meshes.glob("*.dae"))},
        "hfield": {
            "checker.png": (TESTDATA / "mjcf" / "assets" / "checker.png").read_bytes(),
            "grid_3x4.hfield": binary_hfield(3, 4),
            "grid_2x2.hfield": binary_hfield(2, 2),
        },
        # The twins of the text fixtures, and the crate files of public tools (*.usd).
        "usdc": {str(p.relative_to(TESTDATA / "usd")).replace("/", "_"): p.read_bytes()
                 for p in sorted([*TESTDATA.glob("usd/**/*.usdc"), *TESTDATA.glob("usd/real/*.usd")])},
        "ktx2": {
            "cube_rgba16f.ktx2": ktx2(97, [0, 0x3C, 0, 0x38, 0, 0x34, 0, 0x3C], 2, 4, 3, 6),
            "image_rgba8_srgb.ktx2": ktx2(43, [200, 100, 50, 255], 1, 4, 2, 1),
            "image_r32f.ktx2": ktx2(100, [0, 0, 0x80, 0x3F], 4, 2, 1, 1),
        },
        "usd": {str(p.relative_to(TESTDATA / "usd")).replace("/", "_"): bundle(p)
                for p in sorted(TESTDATA.glob("usd/**/*.usda"))},
        "texture_meta": {p.name: p.read_bytes() for p in sorted(TESTDATA.glob("render-toolkit/*.meta"))},
    }
    corpora["usd"]["mdl_material.usda"] = MDL_STAGE
    corpora["ply_cloud"] = corpora["ply_stats"] = ply_seeds()
    scene = {}
    for name, content in corpora["mjcf"].items():
        scene["mjcf_" + name] = content
    for name, content in corpora["urdf"].items():
        scene["urdf_" + name] = content
    for name, content in corpora["composition"].items():
        scene["composition_" + name] = content
    for name, content in corpora["vsd_msgpack"].items():
        scene["msgpack_" + name] = content
    corpora["scene"] = scene
    return corpora


ROOT = FUZZ.parent
IDENTIFIER = r"[A-Za-z_][A-Za-z0-9_]*"


def literals(pattern: str, files) -> list[str]:
    found = set()
    for path in files:
        found.update(re.findall(pattern, path.read_text()))
    return sorted(found)


def mjcf_tokens() -> list[str]:
    headers = sorted((ROOT / "mjcf-parser" / "include").glob("**/*.hpp"))
    keys = literals(r'decl::key\("([^"]+)"', headers)
    tokens = [f'{k[1:]}="' for k in keys if k.startswith("@")]
    tokens += [f"<{k}" for k in keys if k[0] not in "@$"] + [f"</{k}>" for k in keys if k[0] not in "@$"]
    tokens += literals(r'"([a-z_]+)"', [ROOT / "mjcf-parser/include/mjcf_parser/elements/enumerations.hpp"])
    return tokens + ["<mujoco", "</mujoco>", "<include", 'file="', "<?xml", "<!DOCTYPE", "<!--", "-->", "&amp;", "/>"]


def json_tokens() -> list[str]:
    headers = sorted((ROOT / "velkora-scene-descriptor" / "include").glob("**/*.hpp"))
    headers.append(ROOT / "vsd-loader/include/vsd_loader/vsdx.hpp")
    names = literals(r'\(\s*"(' + IDENTIFIER + r')"', headers)
    return [f'"{n}":' for n in names] + [f'"{n}"' for n in names] + ["null", "true", "false", "[]", "{}", "1e39"]


def msgpack_tokens() -> list[str]:
    return [msgpack(t[1:-2]).decode("latin-1") for t in json_tokens() if t.endswith(":")] + [
        "\xc0", "\xc2", "\xc3", "\xca", "\xcb", "\xcf", "\xd3", "\xdc", "\xdd", "\xde", "\xdf", "\xc4", "\xdb"]


def urdf_tokens() -> list[str]:
    names = literals(r'"([a-z_]+)"', sorted((ROOT / "urdf2vsd/src/read").glob("*.cpp")))
    return [f"<{n}" for n in names] + [f"</{n}>" for n in names] + [f'{n}="' for n in names] + [
        "package://", "<package", "<name>", "</name>", "/>"]


MESH_TOKENS = {
    "stl": ["solid ", "facet normal ", "outer loop", "vertex ", "endloop", "endfacet", "endsolid", "\xff\xff\xff\x7f"],
    "obj": ["v ", "vn ", "vt ", "f ", "o ", "g ", "s off", "usemtl ", "mtllib ", "/", "//", "-1", "\\\n"],
    "gltf": ['"asset":', '"version":"2.0"', '"buffers":', '"bufferViews":', '"accessors":', '"meshes":',
             '"primitives":', '"attributes":', '"POSITION"', '"NORMAL"', '"TEXCOORD_0"', '"indices":',
             '"byteLength":', '"byteOffset":', '"byteStride":', '"componentType":', '"count":', '"type":',
             '"VEC2"', '"VEC3"', '"SCALAR"', '"uri":', '"data:application/octet-stream;base64,', '"extensions":',
             '"extensionsUsed":', '"extensionsRequired":', '"EXT_meshopt_compression"', '"KHR_meshopt_compression"',
             '"mode":', '"filter":', '"ATTRIBUTES"', '"TRIANGLES"', '"INDICES"', '"OCTAHEDRAL"', '"QUATERNION"',
             '"EXPONENTIAL"', '"NONE"', '"buffer":', '"materials":', '"pbrMetallicRoughness":', '"baseColorFactor":',
             '"baseColorTexture":', '"textures":', '"images":', '"source":', '"nodes":', '"scenes":', '"mesh":',
             '"matrix":', '"normalized":', '"sparse":', "5126", "5125", "5123", "5121", "34962", "34963",
             "glTF", "JSON", "BIN\x00", "\x02\x00\x00\x00"],
    "dae": ["<COLLADA", "<library_geometries", "<geometry", "<mesh", "<source", "<float_array", "<accessor",
            "<param", "<vertices", "<input", "<triangles", "<polylist", "<vcount", "<p>", "<library_visual_scenes",
            "<visual_scene", "<node", "<instance_geometry", "<matrix", "<library_materials", "<library_effects",
            "<unit", "<up_axis", 'semantic="', 'count="', 'stride="', 'offset="', 'url="#', 'id="', 'source="#',
            "POSITION", "NORMAL", "TEXCOORD", "VERTEX", "Z_UP", "Y_UP"],
    "usdc": ["PXR-USDC", "TOKENS", "STRINGS", "FIELDS", "FIELDSETS", "PATHS", "SPECS", "\x00\x08\x00",
             "\xff\xff\xff\xff", "\xfe\xff\xff\xff", "\x00\x00\x00\x00\x00\x00\x00\x10", "primChildren",
             "typeName", "default", "timeSamples", "specifier"],
    "ktx2": ["\xabKTX 20\xbb\r\n\x1a\n", "KTXwriter", "\x61\x00\x00\x00", "\x06\x00\x00\x00",
             "\x02\x00\x00\x00", "\x28\xb5\x2f\xfd", "\x00\x00\x80\xbf", "\x00\x00\x80\x3f",
             "\xff\xff\xff\xff", "\xff\xff\xff\xff\xff\xff\xff\x7f"],
    "usd": ["#usda 1.0", "def ", "over ", "class ", "Xform", "Mesh", "Cube", "Sphere", "Capsule", "Cylinder", "Plane",
            "GeomSubset", "Material", "Shader", "PhysicsScene", "PhysicsRevoluteJoint", "PhysicsPrismaticJoint",
            "PhysicsSphericalJoint", "PhysicsFixedJoint", "PhysicsJoint", "prepend apiSchemas = ",
            '"PhysicsRigidBodyAPI"', '"PhysicsCollisionAPI"', '"PhysicsMeshCollisionAPI"', '"PhysicsMassAPI"',
            '"PhysicsArticulationRootAPI"', '"PhysicsMaterialAPI"', '"PhysxMaterialAPI"', '"PhysicsDriveAPI:angular"',
            "rel physics:body0 = ", "rel physics:body1 = ", "rel material:binding = ", "uniform token physics:axis = ",
            "uniform token physics:approximation = ", '"convexDecomposition"', '"boundingSphere"', '"boundingCube"',
            "point3f[] points = ", "int[] faceVertexCounts = ", "int[] faceVertexIndices = ", "int[] indices = ",
            "texCoord2f[] primvars:st = ", 'uniform token familyName = "materialBind"', "double3 xformOp:translate = ",
            "float3 xformOp:scale = ", "uniform token[] xformOpOrder = ", "asset inputs:diffuse_texture = ",
            "uniform asset info:mdl:sourceAsset = ", "info:mdl:sourceAsset:subIdentifier", "references = ",
            "subLayers = ", "export material ", "OmniPBR(", "OmniGlass(", "GlassWithVolume(", "diffuse_texture:",
            "diffuse_color_constant:", "glass_color:", "texture_2d(", "color(", "float3(", "//", "/*", "*/"],
    "ply": ["ply\n", "format ", "binary_little_endian", "binary_big_endian", "ascii", " 1.0", "comment ", "obj_info ",
            "element ", "vertex ", "face ", "property ", "list ", *PLY_TYPES, *SPLAT_PROPERTIES, "nx", "f_rest_0",
            "vertex_indices", "end_header\n", "\r\n", "\x00\x00\x80\x7f", "\x00\x00\xc0\x7f",
            "\xff\xff\xff\xff", "4294967295", "18446744073709551615"],
    "texture_meta": ["meta_format_version", "asset", "Load(", "loader", "settings", "image_settings", "gen_mipmaps",
                     "enable_compression", "extract_skybox", "SkyboxGrid(", "rows", "cols", "layout", "format",
                     "texture_format", "is_srgb", "sampler", "asset_usage", "array_layout", "Some(", "None", "Guess",
                     "FromExtension", "Format(", "Descriptor((", "Default", "RowCount(", "RowHeight(", "MAIN_WORLD",
                     "RENDER_WORLD", " | ", "Right", "Left", "Up", "Down", "Front", "Back", "Ignore", "Unsupported",
                     "true", "false", "4294967295", "4294967296", "1e40", "\\u{10ffff}", "//", "/*", "*/", ":", ",",
                     "(", ")", "[", "]", '"'],
    "hfield": ["IHDR", "IDAT", "IEND", "PLTE", "tRNS", "gAMA", "\x00\x00\x00\x00", "\xff\xff\xff\xff",
               "\x00\x00\x80\x7f", "\x00\x00\xc0\x7f"],
}


def escape(token: str) -> str:
    """A token as an AFL dictionary value: quotes and backslashes escaped, bytes outside
    printable ASCII as \\xNN."""
    out = []
    for ch in token:
        code = ord(ch)
        if ch in '"\\':
            out.append("\\" + ch)
        elif 32 <= code < 127:
            out.append(ch)
        else:
            out.append(f"\\x{code:02x}")
    return "".join(out)


def dictionaries() -> dict[str, list[str]]:
    mjcf, json_keys, urdf = mjcf_tokens(), json_tokens(), urdf_tokens()
    dicts = {"mjcf": mjcf, "urdf": urdf, "vsd_json": json_keys, "vsd_msgpack": msgpack_tokens(),
             "composition": json_keys + msgpack_tokens(), "scene": mjcf + urdf + json_keys}
    dicts.update(MESH_TOKENS)
    dicts["ply_cloud"] = dicts["ply_stats"] = dicts.pop("ply")
    return dicts


# The driver cuts every mutant to 64 KiB (its --max-len): a longer seed would run once
# and be mutated only as a truncated copy (the real link meshes of an MJCF model, 2 MB).
MAX_SEED_BYTES = 64 * 1024


def main() -> None:
    for target, tokens in dictionaries().items():
        unique = list(dict.fromkeys(tokens))
        text = "".join(f'"{escape(t)}"\n' for t in unique)
        (FUZZ / "dict" / f"{target}.dict").write_text(f"# Written by make_seeds.py.\n{text}")
        print(f"{target}: {len(unique)} dictionary tokens")
    for target, files in seeds().items():
        directory = FUZZ / "corpus" / target
        directory.mkdir(parents=True, exist_ok=True)
        for old in directory.glob("seed-*"):
            old.unlink()
        kept = {name: content for name, content in files.items() if len(content) <= MAX_SEED_BYTES}
        for name, content in kept.items():
            (directory / ("seed-" + name)).write_bytes(content)
        left_out = sorted(set(files) - set(kept))
        print(f"{target}: {len(kept)} seeds" + (f" (over {MAX_SEED_BYTES} bytes, left out: {', '.join(left_out)})"
                                                  if left_out else ""))


if __name__ == "__main__":
    main()
