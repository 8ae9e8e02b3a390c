"""PNG height maps: every encoding of one image (grey, grey and alpha, RGB, RGBA, palette,
1 to 16 bits, interlaced or not) gives the same height field, its red channel; and a
field's memory is about its samples as 32-bit floats, not a multiple of them."""

import struct
import zlib

import numpy as np
import pytest

import tarvensim

WIDTH, HEIGHT = 7, 5
# Grey levels that 4-bit samples hold exactly (k·17) and 16-bit ones as k·17·257.
LEVELS = np.array([[(3 * r + 5 * c) % 16 * 17 for c in range(WIDTH)] for r in range(HEIGHT)])
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
# (name, colour type, bit depth, channels of a pixel from its grey level v)
ENCODINGS = [
    ("grey8", 0, 8, lambda v: [v]),
    ("grey4", 0, 4, lambda v: [v // 17]),
    ("grey16", 0, 16, lambda v: [v * 257]),
    ("grey-alpha8", 4, 8, lambda v: [v, 255 - v]),
    ("rgb8", 2, 8, lambda v: [v, 255 - v, 7]),
    ("rgb16", 2, 16, lambda v: [v * 257, 1, 65535]),
    ("rgba8", 6, 8, lambda v: [v, 3, 255 - v, 0]),
    ("palette8", 3, 8, lambda v: [v // 17]),
    ("palette4", 3, 4, lambda v: [v // 17]),
]
# Palette entry k has red k·17 and other channels unrelated to it.
PALETTE = b"".join(bytes([k * 17, 255 - k, 9]) for k in range(16))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def packed_row(pixels, depth):
    """Filter byte 0 and the row's samples at `depth` bits (MSB first below 8)."""
    samples = [s for pixel in pixels for s in pixel]
    if depth == 16:
        return b"\0" + b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return b"\0" + bytes(samples)
    bits = "".join(format(s, f"0{depth}b") for s in samples)
    bits += "0" * (-len(bits) % 8)
    return b"\0" + bytes(int(bits[i : i + 8], 2) for i in range(0, len(bits), 8))


def png(colour, depth, pixel_of, interlaced):
    pixels = [[pixel_of(int(v)) for v in row] for row in LEVELS]
    if interlaced:
        raw = b""
        for x0, y0, dx, dy in ADAM7:
            for y in range(y0, HEIGHT, dy):
                row = [pixels[y][x] for x in range(x0, WIDTH, dx)]
                if row:
                    raw += packed_row(row, depth)
    else:
        raw = b"".join(packed_row(row, depth) for row in pixels)
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, depth, colour, 0, 0, 1 if interlaced else 0)
    palette = chunk(b"PLTE", PALETTE) if colour == 3 else b""
    return (
        b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + palette + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    )


def field_of(tmp_path, content):
    (tmp_path / "terrain.png").write_bytes(content)
    scene = tmp_path / "scene.xml"
    scene.write_text(
        '<mujoco><asset><hfield name="terrain" file="terrain.png" size="3 2 1 0.1"/></asset>'
        '<worldbody><geom type="hfield" hfield="terrain"/></worldbody></mujoco>'
    )
    return tarvensim._load_model_from_mjcf_urdf_file(str(scene)).get_hfield("terrain").height_matrix


CASES = [(name, colour, depth, pixel_of, interlaced) for name, colour, depth, pixel_of in ENCODINGS for interlaced in (False, True)]


@pytest.mark.parametrize(
    "name, colour, depth, pixel_of, interlaced", CASES, ids=[f"{c[0]}{'-interlaced' if c[4] else ''}" for c in CASES]
)
def test_every_encoding_gives_the_red_channel(tmp_path, name, colour, depth, pixel_of, interlaced):
    field = field_of(tmp_path, png(colour, depth, pixel_of, interlaced))
    # Row 0 is the image's bottom row; samples are normalised to [0, height scale 1].
    levels = LEVELS[::-1].astype(np.float32) * 257 / 65535
    expected = (levels - levels.min()) / (levels.max() - levels.min())
    np.testing.assert_allclose(field, expected, rtol=0, atol=1e-6)
    np.testing.assert_array_equal(field, field_of(tmp_path, png(0, 8, lambda v: [v], False)))


def test_a_truncated_image_is_refused_naming_the_file(tmp_path):
    content = png(0, 8, lambda v: [v], False)
    with pytest.raises(RuntimeError) as error:
        field_of(tmp_path, content[: len(content) // 2])
    assert f'creating dynamic image failed: "{tmp_path / "terrain.png"}": the PNG image could not be decoded (' in str(
        error.value
    )


CHILD = r"""
import resource, struct, sys, zlib, pathlib
import tarvensim
side, folder = {side}, pathlib.Path({folder!r})
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
compressor = zlib.compressobj(6)
data = b"".join(compressor.compress(b"\0" + bytes([r % 256]) * side) for r in range(side)) + compressor.flush()
header = struct.pack(">IIBBBBB", side, side, 8, 0, 0, 0, 0)
(folder / "terrain.png").write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b""))
(folder / "scene.xml").write_text('<mujoco><asset><hfield name="terrain" file="terrain.png" size="10 10 1 0.1"/>'
    '</asset><worldbody><geom type="hfield" hfield="terrain"/></worldbody></mujoco>')
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
model = tarvensim._load_model_from_mjcf_urdf_file(str(folder / "scene.xml"))
assert model.get_hfield("terrain").nrow == side
print((resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before) * 1024)
"""


def test_a_field_costs_about_its_samples(tmp_path, run_python):
    # 4096² samples are 64 MiB as float32. The model keeps them and the collision shape its
    # own copy, rows reversed; decoding adds a row of the image. Peak growth was 4.4× before
    # the image was decoded row by row and the shape stopped caching per-cell bounds.
    side = 4096
    child = run_python(CHILD.replace("{side}", str(side)).replace("{folder!r}", repr(str(tmp_path))))
    assert child.returncode == 0, child.stderr
    growth = int(child.stdout)
    samples = side * side * 4
    print(f"peak growth {growth / 2**20:.0f} MiB, {growth / samples:.2f} x the samples")
    assert growth < 2.5 * samples
