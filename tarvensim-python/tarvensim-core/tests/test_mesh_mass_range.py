"""A mesh weighs ρ·V as long as its mass properties are 32-bit floats: a tetrahedron of
legs s (V = s³/6, density 1000) scaled until its volume, mass or moments (of order
m·s²) leave the float range is refused naming its file, never given a mass of 1 or an
infinite one."""

import struct

import pytest

import tarvensim

CORNERS = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1)]
FACES = [(0, 2, 1), (0, 1, 3), (0, 3, 2), (1, 2, 3)]
OUTSIDE = "outside what the 32-bit mass properties hold"

# (legs, whether the mass properties fit): V·s² and m·s² must lie within the normal floats.
SCALES = [(1e-15, False), (1e-8, False), (1e-7, True), (1.0, True), (1e6, True), (1e7, True), (1e8, False),
          (1e13, False), (1e15, False), (1e19, False)]


def binary_stl(legs):
    facets = b"".join(
        struct.pack("<3f", 0, 0, 0) + b"".join(struct.pack("<3f", *(legs * c for c in CORNERS[i])) for i in face) + b"\0\0"
        for face in FACES
    )
    return b"\0" * 80 + struct.pack("<I", len(FACES)) + facets


@pytest.mark.parametrize("legs, fits", SCALES, ids=[f"{legs:g}" for legs, _ in SCALES])
def test_a_mesh_weighs_its_volume_or_is_refused_naming_its_file(tmp_path, legs, fits):
    mesh = tmp_path / "tet.stl"
    mesh.write_bytes(binary_stl(legs))
    scene = tmp_path / "scene.xml"
    scene.write_text(
        '<mujoco><asset><mesh name="tet" file="tet.stl"/></asset><worldbody><body name="b"><freejoint/>'
        '<geom type="mesh" mesh="tet"/></body></worldbody></mujoco>'
    )
    if fits:
        model = tarvensim._load_model_from_mjcf_urdf_file(str(scene))
        # The corners are float32: the legs are float32(s).
        side = struct.unpack("<f", struct.pack("<f", legs))[0]
        assert model.links[0].mass == pytest.approx(1000 * side**3 / 6, rel=1e-6)
        return
    with pytest.raises(RuntimeError) as error:
        tarvensim._load_model_from_mjcf_urdf_file(str(scene))
    print(error.value)
    assert OUTSIDE in str(error.value) and str(mesh) in str(error.value)
