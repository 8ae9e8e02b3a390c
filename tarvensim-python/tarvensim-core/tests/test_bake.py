"""The environment-light bake functions: one panorama baked into a diffuse and a
specular cube map, and the splat environment tool run on a command line. Both run
on lavapipe with the validation layer on."""

import os
import pathlib
import re
import struct
import sys

import numpy as np
import pytest

import tarvensim

pytestmark = pytest.mark.usefixtures("render_environment", "no_validation_messages")

KTX2_IDENTIFIER = b"\xabKTX 20\xbb\r\n\x1a\n"
BAKED_FILES = ["diffuse.ktx2", "diffuse_brdf_lut.png", "specular.ktx2", "specular_brdf_lut.png"]


@pytest.fixture(scope="module")
def sky(tmp_path_factory) -> pathlib.Path:
    """A 64 × 32 equirectangular panorama: red rising with longitude, green with latitude."""
    from PIL import Image

    x, y = np.meshgrid(np.arange(64), np.arange(32))
    pixels = np.stack([x * 4, y * 8, np.full_like(x, 200)], axis=-1).astype(np.uint8)
    path = tmp_path_factory.mktemp("sky") / "sky.png"
    Image.fromarray(pixels).save(path)
    return path


def bare_positions_ply(path: pathlib.Path) -> pathlib.Path:
    """A binary cloud of two points with x, y and z only: no splat colours or shapes."""
    header = ("ply\nformat binary_little_endian 1.0\nelement vertex 2\n"
              "property float x\nproperty float y\nproperty float z\nend_header\n")
    path.write_bytes(header.encode() + struct.pack("<6f", 0, 0, 0, 1, 1, 1))
    return path


def test_a_panorama_bakes_to_a_diffuse_then_a_specular_cube_map(sky, tmp_path):
    out = tmp_path / "nested" / "ibl"
    baked = tarvensim._bake_ibl_map(sky, out, 16)
    assert baked == (str(out / "diffuse.ktx2"), str(out / "specular.ktx2"))
    assert sorted(p.name for p in out.iterdir()) == BAKED_FILES
    for path in baked:
        assert pathlib.Path(path).read_bytes()[:12] == KTX2_IDENTIFIER


def test_the_bake_functions_carry_only_their_text_signature():
    assert tarvensim._bake_ibl_map.__doc__ == "_bake_ibl_map(input_path, output_path, sample_count=1024)"
    assert tarvensim._run_gs_ibl_baker.__doc__ == "_run_gs_ibl_baker(args)"
    assert not {"_bake_ibl_map", "_run_gs_ibl_baker"} & {r["name"] for r in tarvensim._function_stubs()}


def test_without_a_sample_count_the_bake_takes_1024_samples(sky, tmp_path):
    def cube_maps(out, **sample_count):
        return [pathlib.Path(p).read_bytes() for p in tarvensim._bake_ibl_map(str(sky), str(out), **sample_count)]

    default = cube_maps(tmp_path / "default")
    assert default == cube_maps(tmp_path / "1024", sample_count=1024)
    assert default[0] != cube_maps(tmp_path / "16", sample_count=16)[0]


@pytest.mark.parametrize(
    "arguments, error, message",
    [
        ({"sample_count": -1}, OverflowError, "^sample_count must be >= 0, got -1$"),
        ({"sample_count": 2**32}, OverflowError, "^out of range integral type conversion attempted$"),
        ({"sample_count": "16"}, TypeError, "^argument 'sample_count': "),
        ({"input_path": 3}, TypeError, "^input_path: expected str or os.PathLike, got int$"),
        ({"output_path": None}, TypeError, "^output_path: expected str or os.PathLike, got NoneType$"),
    ],
    ids=["negative", "above-u32", "str-count", "int-input", "none-output"],
)
def test_bad_arguments_are_refused_before_anything_is_baked(sky, tmp_path, arguments, error, message):
    call = {"input_path": sky, "output_path": tmp_path / "ibl", **arguments}
    with pytest.raises(error, match=message):
        tarvensim._bake_ibl_map(**call)
    assert not (tmp_path / "ibl").exists()


@pytest.mark.parametrize(
    "folder, message",
    [(b"file/ibl", "^failed to create IBL output directory {tmp}/file/ibl: "),
     # The sampler takes paths as UTF-8; the text shows the name with U+FFFD.
     (b"ibl\xff", "^failed to bake {tmp}/ibl\ufffd/specular.ktx2 with glTF IBL Sampler: ")],
    ids=["below-a-file", "not-utf8"],
)
def test_a_failed_bake_raises_the_bakers_text(sky, tmp_path, folder, message):
    (tmp_path / "file").write_text("not a directory")
    with pytest.raises(RuntimeError, match=message.format(tmp=re.escape(str(tmp_path)))):
        tarvensim._bake_ibl_map(sky, os.fsencode(tmp_path) + b"/" + folder, 16)


def test_the_splat_tool_reports_its_missing_arguments():
    with pytest.raises(RuntimeError) as raised:
        tarvensim._run_gs_ibl_baker([])
    report = str(raised.value)
    assert "--ply is required" in report and "Usage: gs_ibl_baker [OPTIONS]" in report


def test_the_splat_tool_prints_its_help_and_returns_none(capfd):
    assert tarvensim._run_gs_ibl_baker(["--help"]) is None
    out, err = capfd.readouterr()
    assert "Usage: gs_ibl_baker [OPTIONS]" in out and "--ply cloud.ply REQUIRED" in out
    sys.stdout.write(out)  # passed on to the validation check
    sys.stderr.write(err)


def test_a_cloud_of_bare_positions_raises_its_load_failure(tmp_path):
    ply = bare_positions_ply(tmp_path / "bare.ply")
    with pytest.raises(RuntimeError) as raised:
        tarvensim._run_gs_ibl_baker(args=["--ply", str(ply), "--out", str(tmp_path / "out"), "--resolution", "16"])
    assert str(raised.value) == (f"failed to load 3DGS asset {ply}: Failed to load Gaussian cloud {ply}: "
                                 "missing PLY property `f_dc_0`")
    assert not (tmp_path / "out" / "diffuse.ktx2").exists()


@pytest.mark.parametrize(
    "args, message",
    [("--help", r"^args: expected list\[str\], got str$"),
     (["--ply", 3], r"^args\[1\]: expected str, got int$"),
     (None, r"^args: expected list\[str\], got NoneType$")],
    ids=["str", "int-item", "none"],
)
def test_the_splat_tool_takes_a_sequence_of_str_only(args, message):
    with pytest.raises(TypeError, match=message):
        tarvensim._run_gs_ibl_baker(args)


# The bake runs on a second thread and blocks on a named pipe whose other end only this
# interpreter's main thread opens: it gets through only if it let go of the interpreter
# lock. Held, the child hangs and its time limit fails the test.
BLOCKED_ON_A_PIPE = """
    import os, pathlib, threading
    import tarvensim

    folder = pathlib.Path({folder!r})
    pipe = folder / {pipe!r}
    pipe.parent.mkdir(exist_ok=True)
    os.mkfifo(pipe)
    outcome = {{}}

    def bake():
        try:
            outcome["result"] = {call}
        except RuntimeError as error:
            outcome["error"] = str(error)

    baker = threading.Thread(target=bake)
    baker.start()
    {other_end}
    baker.join()
    # Beside the baker's own printing on standard output, which interleaves unpredictably.
    (folder / "outcome").write_text(repr(outcome))
"""


@pytest.mark.parametrize(
    "pipe, call, other_end, expected",
    [
        # The bake writes the specular set's lookup table into the pipe.
        ("ibl/specular_brdf_lut.png", "tarvensim._bake_ibl_map({sky!r}, folder / 'ibl', 16)",
         "with open(pipe, 'rb') as end: outcome['read'] = end.read()[:4]",
         "{'read': b'\\x89PNG', 'result': ('{folder}/ibl/diffuse.ktx2', '{folder}/ibl/specular.ktx2')}"),
        # The tool reads its cloud from the pipe.
        ("cloud.ply", "tarvensim._run_gs_ibl_baker(['--ply', str(pipe), '--out', str(folder / 'out')])",
         "with open(pipe, 'wb') as end: end.write(b'not a PLY file')",
         "{'error': 'missing PLY end_header'}"),
    ],
    ids=["bake", "splat-tool"],
)
def test_the_bake_runs_without_the_interpreter_lock(run_python, sky, tmp_path, pipe, call, other_end, expected):
    import render_support

    code = BLOCKED_ON_A_PIPE.format(folder=str(tmp_path), pipe=pipe, call=call.format(sky=str(sky)),
                                    other_end=other_end)
    process = run_python(code)
    assert process.returncode == 0, process.stderr
    assert (tmp_path / "outcome").read_text() == expected.replace("{folder}", str(tmp_path))
    assert render_support.validation_lines(process.stdout + process.stderr) == []
