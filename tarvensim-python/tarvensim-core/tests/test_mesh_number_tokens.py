"""The same number tokens in every mesh reader give the same answer: a token that is a
whole decimal number of the field's kind loads as the model its plain spelling gives, any
other is refused with the file, the line and the token (cut short), in a message that is
short and encodes as UTF-8. Each mesh is a tetrahedron named by a small MJCF file; the
token takes the place of one coordinate (or one index) of it."""

import base64
import json
import struct

import pytest

import tarvensim

HUGE = "1" + "0" * 999_999  # a 10⁶-digit integer
TOKENS = ["1.5", "0x1p3", "1_000", "1.5abc", "1e309", "nan", HUGE, "+1", "-0"]
# The accepted tokens and the plain spelling they must load as.
PLAIN = {"1.5": "15e-1", "+1": "1", "-0": "0"}

CORNERS = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1)]
FACES = [(1, 3, 2), (1, 2, 4), (1, 4, 3), (2, 3, 4)]


def corners(y):
    """The tetrahedron's corners as text, the second one's y written `y`."""
    return [[str(c) for c in corner] if i != 1 else ["1", y, "0"] for i, corner in enumerate(CORNERS)]


def obj_vertex(token):
    lines = ["v " + " ".join(corner) for corner in corners(token)] + [f"f {a} {b} {c}" for a, b, c in FACES]
    return "\n".join(lines) + "\n"


def obj_face(token):
    lines = ["v " + " ".join(str(c) for c in corner) for corner in CORNERS]
    lines += [f"f {token} 3 2"] + [f"f {a} {b} {c}" for a, b, c in FACES[1:]]
    return "\n".join(lines) + "\n"


def ascii_stl(token):
    points = corners(token)
    lines = ["solid tet"]
    for face in FACES:
        lines += ["facet normal 0 0 0", "outer loop"]
        lines += ["vertex " + " ".join(points[i - 1]) for i in face]
        lines += ["endloop", "endfacet"]
    return "\n".join(lines + ["endsolid tet"]) + "\n"


def collada(token, input_set="0"):
    """The tetrahedron with `token` as a coordinate and `input_set` as its vertex input's set."""
    positions = " ".join(" ".join(corner) for corner in corners(token))
    indices = " ".join(str(i - 1) for face in FACES for i in face)
    return f"""<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <library_geometries>
    <geometry id="tet-mesh" name="tet"><mesh>
      <source id="tet-positions">
        <float_array id="tet-positions-array" count="12">{positions}</float_array>
        <technique_common><accessor source="#tet-positions-array" count="4" stride="3">
          <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
        </accessor></technique_common>
      </source>
      <vertices id="tet-vertices"><input semantic="POSITION" source="#tet-positions"/></vertices>
      <triangles count="4"><input semantic="VERTEX" source="#tet-vertices" offset="0" set="{input_set}"/>
        <p>{indices}</p></triangles>
    </mesh></geometry>
  </library_geometries>
  <library_visual_scenes><visual_scene id="Scene" name="Scene">
    <node id="tet" name="tet"><instance_geometry url="#tet-mesh"/></node>
  </visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#Scene"/></scene>
</COLLADA>
"""


def gltf(bound="1", offset="0"):
    """The positions' accessor with `bound` as its largest y and `offset` as its byte offset."""
    positions = b"".join(struct.pack("<3f", *corner) for corner in CORNERS)
    indices = b"".join(struct.pack("<3H", *(i - 1 for i in face)) for face in FACES)
    data = base64.b64encode(positions + indices).decode()
    head = json.dumps(
        {
            "asset": {"version": "2.0"},
            "buffers": [{"byteLength": 72, "uri": "data:application/octet-stream;base64," + data}],
            "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48}, {"buffer": 0, "byteOffset": 48, "byteLength": 24}],
            "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
        },
        indent=1,
    )[:-2]
    accessors = (
        ',\n "accessors": [\n'
        f'  {{"bufferView": 0, "byteOffset": {offset}, "componentType": 5126, "count": 4, "type": "VEC3",\n'
        f'   "min": [0, 0, 0], "max": [1, {bound}, 1]}},\n'
        '  {"bufferView": 1, "componentType": 5123, "count": 12, "type": "SCALAR"}]\n}\n'
    )
    return head + accessors


# (row, extension, file text with a token in place, whether the field is an integer).
# JSON has no plus sign, so `+1` is no number in a glTF file.
FORMATS = [
    ("obj-vertex", "obj", obj_vertex, "real"),
    ("obj-face", "obj", obj_face, "integer"),
    ("ascii-stl", "stl", ascii_stl, "real"),
    ("collada", "dae", collada, "real"),
    ("collada-attribute", "dae", lambda token: collada("0", input_set=token), "unsigned"),
    ("gltf-bound", "gltf", lambda token: gltf(bound=token), "json-real"),
    ("gltf-offset", "gltf", lambda token: gltf(offset=token), "json-integer"),
]
ACCEPTED = {"real": {"1.5", "+1", "-0"}, "integer": {"+1"}, "unsigned": {"+1", "-0"}, "json-real": {"1.5", "-0"}, "json-integer": set()}
CASES = [(row, extension, make, kind, token) for row, extension, make, kind in FORMATS for token in TOKENS]


def token_id(token):
    return "huge" if token == HUGE else token


def load(directory, extension, content):
    """The model of an MJCF file naming `content` (text or bytes) as its one mesh."""
    mesh = directory / f"tet.{extension}"
    mesh.write_bytes(content if isinstance(content, bytes) else content.encode())
    scene = directory / "scene.xml"
    scene.write_text(
        '<mujoco><asset><mesh name="tet" file="tet.' + extension + '"/></asset><worldbody>'
        '<body name="b" pos="0 0 1"><freejoint/><geom type="mesh" mesh="tet"/></body></worldbody></mujoco>'
    )
    return tarvensim._load_model_from_mjcf_urdf_file(str(scene))


def token_line(text, token):
    """The line (from 1) of the token's first place in the text."""
    return next(n for n, line in enumerate(text.splitlines(), 1) if token in line)


@pytest.mark.parametrize(
    "row, extension, make, kind, token", CASES, ids=[f"{case[0]}-{token_id(case[4])}" for case in CASES]
)
def test_a_token_loads_as_written_or_is_refused_naming_file_line_and_token(
    tmp_path, row, extension, make, kind, token
):
    text = make(token)
    if token in ACCEPTED[kind]:
        model = load(tmp_path, extension, text)
        plain = load(tmp_path, extension, make(PLAIN[token]))
        link, plain_link = model.links[0], plain.links[0]
        assert link.mass == plain_link.mass and link.mass > 0
        assert list(link.center_of_mass) == list(plain_link.center_of_mass)
        return
    with pytest.raises(RuntimeError) as error:
        load(tmp_path, extension, text)
    message = str(error.value)
    print(f"{row} {token_id(token)}: {message}")
    message.encode("utf-8")
    assert len(message) <= 1000
    assert str(tmp_path / f"tet.{extension}") in message
    assert f"line {token_line(text, token)}" in message
    quoted = token if len(token) <= 40 else token[:40] + "…` (1000000 bytes)"
    assert f"`{quoted}" in message


# Line ends and byte-order marks: the same text with LF, CRLF or CR line ends, or after a
# UTF-8 mark, loads as the same model, and a refused token is on the same line. UTF-16 is
# refused naming the encoding, except in COLLADA, whose XML declares its encoding.
SPELLINGS = {
    "lf": lambda text: text.encode(),
    "crlf": lambda text: text.replace("\n", "\r\n").encode(),
    "cr": lambda text: text.replace("\n", "\r").encode(),
    "bom": lambda text: b"\xef\xbb\xbf" + text.encode(),
}
TEXT_FORMATS = [
    (row, extension, make, "+1" if kind == "integer" else "-0") for row, extension, make, kind in FORMATS if row != "gltf-offset"
]


@pytest.mark.parametrize("row, extension, make, accepted", TEXT_FORMATS, ids=[case[0] for case in TEXT_FORMATS])
def test_line_ends_and_marks_change_nothing(tmp_path, row, extension, make, accepted):
    text = make(accepted)
    plain = load(tmp_path, extension, text.encode()).links[0]
    for name, spell in SPELLINGS.items():
        link = load(tmp_path, extension, spell(text)).links[0]
        assert (link.mass, list(link.center_of_mass)) == (plain.mass, list(plain.center_of_mass)), name
        with pytest.raises(RuntimeError) as error:
            load(tmp_path, extension, spell(make("nan")))
        assert f"line {token_line(make('nan'), 'nan')}:" in str(error.value), name
    utf16 = b"\xff\xfe" + text.encode("utf-16-le")
    if extension == "dae":
        assert load(tmp_path, extension, utf16).links[0].mass == plain.mass
        return
    with pytest.raises(RuntimeError) as error:
        load(tmp_path, extension, utf16)
    assert "text encoded as UTF-16 (little-endian) is not read; save it as UTF-8" in str(error.value)
    assert str(tmp_path / f"tet.{extension}") in str(error.value)
