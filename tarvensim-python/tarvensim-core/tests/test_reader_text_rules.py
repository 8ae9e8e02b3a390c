"""The text rules every model reader keeps alike (MJCF, URDF, scene-descriptor JSON):
a number token is read whole or refused naming the file, the line and a short piece
of the token; every message is short UTF-8; LF, CR LF and lone CR line ends count the
same, a UTF-8 byte order mark is skipped and UTF-16 is refused by name."""

import re

import pytest

import tarvensim

# Each model weighs 1 kg plus the token's kilograms, the token on line 3.
MJCF = ['<mujoco>', '<worldbody><body name="a"><freejoint/><geom size="0.1" mass="1"/>',
        '<geom size="0.1" mass="{t}"/>', '</body></worldbody>', '</mujoco>', '']
URDF = ['<robot name="r"><link name="a"><inertial><mass value="1"/>',
        '<inertia ixx="1" iyy="1" izz="1" ixy="0" ixz="0" iyz="0"/></inertial></link>',
        '<link name="b"><inertial><mass value="{t}"/>',
        '<inertia ixx="1" iyy="1" izz="1" ixy="0" ixz="0" iyz="0"/></inertial></link>',
        '<joint name="w" type="fixed"><parent link="a"/><child link="b"/></joint></robot>', '']
JSON = ['{"name": "s", "hierarchy": {"bodies": [{"free": {"name": "f", "friction_loss": 0, "armature": 0},',
        '"link": {"name": "a", "geoms": [{"name": "g", "shape": "Sphere", "size": [0.1, 0, 0], "inertial": {"mass": 1}},',
        '{"name": "h", "shape": "Sphere", "size": [0.1, 0, 0], "inertial": {"mass": {t}}}]}}]}}', '']
READERS = {"xml": MJCF, "urdf": URDF, "json": JSON}

MILLION_DIGITS = "1" * 1_000_000
# (token, the mass it adds, or None where it is refused; JSON itself has no "+1")
TOKENS = [("1.5", 1.5), ("0x1p3", None), ("1_000", None), ("1.5abc", None), ("1e309", None), ("nan", None),
          (MILLION_DIGITS, None), ("+1", 1.0), ("-0", 0.0)]


def model_text(extension, token, line_end="\n"):
    return line_end.join(READERS[extension]).replace("{t}", token)


def load(path):
    return tarvensim._load_model_from_mjcf_urdf_file(str(path))


def total_mass(path):
    model = load(path)
    return sum(model.get_link(name).mass for name in model.link_names)


def refusal(path):
    with pytest.raises(RuntimeError) as error:
        load(path)
    message = str(error.value)
    print(f"{path.name}: {len(message)} characters: {message[:200]}")
    assert len(message) <= 1000
    message.encode("utf-8", "strict")
    assert str(path) in message
    return message


def line_of(message):
    """The line a message names: "at line: 3" (XML) or "at line 3 column 9" (JSON)."""
    found = re.findall(r"at line:? (\d+)", message)
    assert found, message
    return int(found[-1])


@pytest.mark.parametrize("extension", READERS)
@pytest.mark.parametrize("token, added", TOKENS, ids=[t[0][:8] for t in TOKENS])
def test_a_number_token_is_read_whole_or_refused_with_file_line_and_a_short_quote(tmp_path, extension, token, added):
    path = tmp_path / f"model.{extension}"
    path.write_text(model_text(extension, token))
    if extension == "json" and token == "+1":
        added = None  # no JSON number starts with "+"
    if added is not None:
        assert total_mass(path) == pytest.approx(1.0 + added)
        return
    message = refusal(path)
    assert line_of(message) == 3
    assert MILLION_DIGITS[:41] not in message
    if extension == "json":
        return  # the JSON reader's syntax texts place the fault without quoting it
    if token == MILLION_DIGITS:
        assert re.search("[`\"]" + "1" * 40 + "\u2026[`\"] \\(1000000 bytes\\)", message), message
    else:
        assert token.lower() in message.lower()


@pytest.mark.parametrize("extension", READERS)
@pytest.mark.parametrize("line_end", ["\n", "\r\n", "\r"], ids=["LF", "CRLF", "CR"])
@pytest.mark.parametrize("bom", [False, True], ids=["plain", "BOM"])
def test_every_line_end_counts_once_and_a_byte_order_mark_is_skipped(tmp_path, extension, line_end, bom):
    path = tmp_path / f"model.{extension}"
    data = model_text(extension, "1").encode()
    path.write_bytes((b"\xef\xbb\xbf" if bom else b"") + data.replace(b"\n", line_end.encode()))
    assert total_mass(path) == pytest.approx(2.0)
    path.write_bytes((b"\xef\xbb\xbf" if bom else b"") + model_text(extension, "x", line_end).encode())
    assert line_of(refusal(path)) == 3


@pytest.mark.parametrize("extension", READERS)
@pytest.mark.parametrize("codec, name", [("utf-16", "UTF-16 (little-endian)"), ("utf-16-be", "UTF-16 (big-endian)")])
def test_utf16_is_refused_naming_the_encoding(tmp_path, extension, codec, name):
    path = tmp_path / f"model.{extension}"
    path.write_bytes(model_text(extension, "1").encode(codec))
    assert f"text encoded as {name} is not read; save it as UTF-8" in refusal(path)


# Physics attributes that a NaN or an infinity would silently break, with the line
# named (JSON numbers past the float range are infinities, checked once read, unplaced).
BODY_JSON = ('{"name": "s", "hierarchy": {"bodies": [{"link": {"name": "a", "joints": [{"name": "j", "axis": [1, 0, 0]'
             ', "friction_loss": {j}}], "geoms": [{"name": "g", "shape": "Sphere", "size": [0.1, 0, 0], '
             '"physics_material": {"contact_model": {"Impedance": {"spring": {"k": 2500, "d": 100}, "impedance": '
             '{"d0": 0.9, "dmax": 0.95, "width": 0.001, "middle": 0.5, "power": 2}}}, "force_mix": 1, "density": 500, '
             '"friction": [{g}, 0, 0], "condim": 3}}]}}]}}')
NON_FINITE = [
    ("xml", '<mujoco><worldbody><body><freejoint/>\n<geom size="0.1" friction="{v} 0.005 0.0001"/></body></worldbody>'
            '</mujoco>', "geom friction should be finite", 2),
    ("xml", '<mujoco><worldbody><body><joint type="hinge"\ndamping="{v}"/><geom size="0.1"/></body></worldbody>'
            '</mujoco>', "joint damping should be finite", 2),
    ("xml", '<mujoco><worldbody><body><freejoint/>\n<inertial pos="0 0 0" mass="1" diaginertia="{v} 1 1"/>'
            '</body></worldbody></mujoco>', "inertial diaginertia should be finite", 2),
    ("xml", '<mujoco><option\no_margin="{v}"/><worldbody/></mujoco>', "option o_margin should be finite", 2),
    ("xml", '<mujoco><option\ntolerance="{v}"/><worldbody/></mujoco>', "option tolerance should be finite", 2),
    ("urdf", '<robot name="r"><link name="a"><inertial><mass value="1"/><inertia ixx="1" iyy="1" izz="1"/></inertial>'
             '</link><link name="b"><inertial><mass value="1"/><inertia ixx="1" iyy="1" izz="1"/></inertial></link>'
             '<joint name="j" type="revolute"><parent link="a"/><child link="b"/>\n<dynamics damping="{v}"/></joint>'
             '</robot>', "in attribute `damping` of <dynamics>", 2),
    ("json", BODY_JSON.replace("{j}", "0").replace("{g}", "{v}"), 'geom friction should be finite', None),
    ("json", BODY_JSON.replace("{j}", "{v}").replace("{g}", "1"), 'friction_loss should be finite and not negative', None),
]
# JSON has no NaN; its numbers past the float range read as infinities.
VALUES = {"xml": ["nan", "inf", "-inf"], "urdf": ["nan", "inf", "-inf"], "json": ["1e39", "-1e39"]}
NON_FINITE_CASES = [(*case, value) for case in NON_FINITE for value in VALUES[case[0]]]


@pytest.mark.parametrize("extension, text, says, line, value", NON_FINITE_CASES,
                         ids=[f"{c[2]}-{c[4]}" for c in NON_FINITE_CASES])
def test_non_finite_physics_attributes_are_refused_at_their_line(tmp_path, extension, text, says, line, value):
    path = tmp_path / f"model.{extension}"
    path.write_text(text.replace("{v}", value))
    message = refusal(path)
    assert says in message
    if line is not None:
        assert line_of(message) == line


# A scene-descriptor file that does not read is named, and so is the place it stops.
BROKEN_SCENES = [
    ("b.json", b'{"name": "b",\n"hierarchy": }', r"{b}: expected value at line 2 column 14$"),
    ("b.vsdb", b"\x81\xa4name\x03", r"{b}: invalid type: integer `3`, expected a string at byte 6$"),
]


@pytest.mark.parametrize("name, content, says", BROKEN_SCENES, ids=[c[0] for c in BROKEN_SCENES])
@pytest.mark.parametrize("included", [False, True], ids=["alone", "included"])
def test_a_broken_scene_file_is_named_with_the_place_it_stops(tmp_path, name, content, says, included):
    broken = tmp_path / name
    broken.write_bytes(content)
    path = broken
    if included:
        path = tmp_path / "top.json"
        path.write_text('{"includes": [{"path": "%s"}], "vsd": {"name": "top"}}' % name)
    with pytest.raises(RuntimeError) as error:
        load(path)
    assert re.search(says.format(b=re.escape(str(broken))), str(error.value)), str(error.value)


@pytest.mark.parametrize("extension", READERS)
def test_a_path_that_is_not_utf8_is_shown_replaced(tmp_path, extension):
    folder = tmp_path / b"r\xff".decode("utf-8", "surrogateescape")
    folder.mkdir()
    path = folder / f"model.{extension}"
    path.write_text(model_text(extension, "x"))
    with pytest.raises(RuntimeError) as error:
        load(path)
    message = str(error.value)
    message.encode("utf-8", "strict")
    assert str(tmp_path / "r\ufffd" / f"model.{extension}") in message
    assert line_of(message) == 3
