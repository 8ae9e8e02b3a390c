"""Batch images as DLPack tensors, through the stand-in CUDA driver built for the tests
(tests/fixtures/cuda_standin.cpp): four worlds of the box on the plane, world w's box
0.1·w m along x and its depth camera "top" 1 + 0.25·w m above the plane."""

import ctypes
import os
import pathlib

import numpy as np
import pytest

import tarvensim
from tarvensim.render import _exper
from dlpack_reader import consume
from render_support import REPO_ROOT, check_picture

pytestmark = pytest.mark.usefixtures("no_validation_messages")

BOX_ON_PLANE = REPO_ROOT / "testdata" / "render" / "box_on_plane.xml"
WORLDS = 4
SIDE = 64
BOX_HEIGHT = 0.4
# Frames the batch renderer may take before the worlds show (pipelines compile on a worker).
WARM_UP_CAPTURES = 240
# Equal colour reads in a row that count as the settled picture: the scene's lighting may
# come up a few frames after the first whole draw.
SETTLED_READS = 16


def lift_height(world: int) -> float:
    return 1.0 + 0.25 * world


@pytest.fixture(scope="module")
def standin(render_environment, tmp_path_factory):
    import conftest

    path = conftest.module_dir().parent / "test-fixtures" / "libcuda_standin.so"
    with pytest.MonkeyPatch.context() as patch:
        patch.setenv("TARVEN_CUDA_DRIVER", str(path))
        # The same file is loaded once per process: these calls reach the driver the app uses.
        lib = ctypes.CDLL(str(path))
        lib.standin_calls.argtypes = [ctypes.c_char_p]
        lib.standin_fail.argtypes = [ctypes.c_char_p, ctypes.c_int]
        yield lib


@pytest.fixture(scope="module")
def scene():
    model = tarvensim.load_mjcf_str(BOX_ON_PLANE.read_text())
    data = tarvensim.SceneData(model, batch=[WORLDS])
    # Degrees of freedom in model order: the box's slide along x, the lift's along z.
    data.set_dof_pos(np.array([[0.1 * w, 0.25 * w] for w in range(WORLDS)], dtype=np.float32), model)
    tarvensim.forward_kinematic(model, data)
    return model, data


def capture_both(app, data):
    tasks = [app.get_camera(0).capture(), app.get_camera(1).capture()]
    app.sync(data, wait=True)
    return [task.take_image() for task in tasks]


@pytest.fixture(scope="module")
def app(standin, scene):
    model, data = scene
    app = _exper.render_app_with_batch_render(headless=True)
    app.launch(model, batch=WORLDS)
    yield app
    app.close()


@pytest.fixture(scope="module")
def tensors(app, scene):
    """The colour and depth tensors of a capture that shows every world."""
    _, data = scene
    for _ in range(WARM_UP_CAPTURES):
        colour, depth = [_exper.image_to_tensor(image) for image in capture_both(app, data)]
        if colour is not None and depth is not None:
            return colour, depth
    pytest.fail("the batch captures never gave tensors")


def drawn_depth(app, data, depth):
    """The depth read after captures until every world is drawn: before the batch
    renderer's pipelines are ready its buffers hold the far plane (infinity)."""
    for _ in range(WARM_UP_CAPTURES):
        capture_both(app, data)
        read = consume(depth.to_dlpack())
        if np.isfinite(read.values).all():
            return read
    pytest.fail("the worlds were never drawn")


def settled_colour(app, data, colour):
    """The colour read after captures once SETTLED_READS reads in a row are the same: the
    shading of the first drawn frames may still change while the scene's lighting comes
    up (the poses are right from the first)."""
    reads = []
    for _ in range(WARM_UP_CAPTURES):
        capture_both(app, data)
        read = consume(colour.to_dlpack())
        reads = [r for r in reads if np.array_equal(r.values, read.values)] + [read]
        if len(reads) == SETTLED_READS:
            return read
    pytest.fail("the colour tiles never settled")


# A child's batch app of the scene, launched the moment it is made (after the child's
# imports of numpy as np, tarvensim and _exper).
LAUNCH_BATCH = """
    model = tarvensim.load_mjcf_str(open({model!r}).read())
    data = tarvensim.SceneData(model, batch=[{worlds}])
    data.set_dof_pos(np.array([[0.1 * w, 0.25 * w] for w in range({worlds})], dtype=np.float32), model)
    tarvensim.forward_kinematic(model, data)
    app = _exper.render_app_with_batch_render(headless=True)
    app.launch(model, batch={worlds})
"""

# A fresh interpreter: the batch app is launched the moment it is made, and the first
# capture's depth is printed, per world its largest and smallest value.
FIRST_CAPTURE = """
    import numpy as np
    import tarvensim
    from tarvensim.render import _exper
    from dlpack_reader import consume
""" + LAUNCH_BATCH + """
    task = app.get_camera(1).capture()
    app.sync(data, wait=True)
    depth = consume(_exper.image_to_tensor(task.take_image()).to_dlpack()).values
    for world in range({worlds}):
        print(float(depth[world, 0].max()), float(depth[world, 0].min()))
    app.close()
"""


def test_a_batch_launched_at_once_shows_each_world_in_its_first_capture(standin, run_python):
    """Launched the moment its app is made, the batch answers its first capture with a
    picture of every world as synced: the plane under each world's camera at that
    world's lift height, the box's top 0.4 m nearer."""
    import conftest

    # The child reads the tensor with the tests' DLPack reader.
    path = [str(conftest.module_dir()), str(pathlib.Path(__file__).parent), os.environ.get("PYTHONPATH", "")]
    code = FIRST_CAPTURE.format(model=str(BOX_ON_PLANE), worlds=WORLDS)
    done = run_python(code, {"PYTHONPATH": os.pathsep.join(path)})
    assert done.returncode == 0, done.stderr
    printed = np.array([[float(v) for v in line.split()] for line in done.stdout.splitlines()])
    expected = [[lift_height(w), lift_height(w) - BOX_HEIGHT] for w in range(WORLDS)]
    np.testing.assert_allclose(printed, expected, rtol=1e-4)


# A fresh interpreter that first runs a plain render app of the same model (launched,
# captured until it shows the scene, closed), then launches a batch app and saves the
# colour tiles of that app's first capture, worlds side by side, as 8-bit RGB to {out!r}.
AFTER_ANOTHER_APP = """
    import numpy as np
    import tarvensim
    from tarvensim import render
    from tarvensim.render import _exper
    from dlpack_reader import consume
    from PIL import Image
    plain_model = tarvensim.load_mjcf_str(open({model!r}).read())
    plain_model.cameras["front"].set_render_target("image", {side}, {side})
    plain_data = tarvensim.SceneData(plain_model)
    tarvensim.forward_kinematic(plain_model, plain_data)
    plain = render.RenderApp(headless=True)
    plain.launch(plain_model)
    for _ in range({warm_up}):
        task = plain.get_camera(0).capture()
        plain.sync(plain_data, wait=True)
        if np.unique(task.take_image().pixels.reshape(-1, 4), axis=0).shape[0] > 1:
            break
    else:
        raise SystemExit("the plain app never showed the scene")
    plain.close()
""" + LAUNCH_BATCH + """
    task = app.get_camera(0).capture()
    app.sync(data, wait=True)
    colour = consume(_exper.image_to_tensor(task.take_image()).to_dlpack()).values
    tiles = np.concatenate([colour[w].transpose(1, 2, 0) for w in range({worlds})], axis=1)
    Image.fromarray(np.clip(np.rint(tiles * 255), 0, 255).astype(np.uint8)).save({out!r})
    app.close()
"""


def test_a_batch_launched_after_another_app_shows_the_settled_shading_in_its_first_capture(
    standin, run_python, tmp_path
):
    """A batch app launched at once, in a process whose render apps drew before it, answers
    its first capture with the worlds lit as the settled batch shows them: everything its
    shading samples (the environment maps among it) drawn before the worlds are."""
    import conftest
    from PIL import Image

    path = [str(conftest.module_dir()), str(pathlib.Path(__file__).parent), os.environ.get("PYTHONPATH", "")]
    out = tmp_path / "first_tiles.png"
    code = AFTER_ANOTHER_APP.format(
        model=str(BOX_ON_PLANE), side=SIDE, worlds=WORLDS, warm_up=WARM_UP_CAPTURES, out=str(out)
    )
    done = run_python(code, {"PYTHONPATH": os.pathsep.join(path)})
    assert done.returncode == 0, done.stderr
    check_picture(np.asarray(Image.open(out)), "batch_front_tiles")


def test_a_failing_driver_call_raises_its_result_name_and_a_later_call_works(standin, tensors):
    _, depth = tensors
    imports = standin.standin_calls(b"cuImportExternalMemory")
    for entry, code, name in [
        (b"cuInit", 100, "CUDA_ERROR_NO_DEVICE"),
        (b"cuImportExternalMemory", 1, "CUDA_ERROR_INVALID_VALUE"),
    ]:
        standin.standin_fail(entry, code)
        with pytest.raises(Exception, match=f"^Error when loading cuda dll: {name}$"):
            depth.to_dlpack()
        standin.standin_fail(entry, 0)
    assert standin.standin_live_imports() == 0
    consume(depth.to_dlpack())  # the descriptor stayed ours through the failures
    assert standin.standin_calls(b"cuImportExternalMemory") == imports + 2


def test_tensors_describe_the_batch_buffers(tensors):
    colour, depth = tensors
    for tensor, channels in [(colour, 3), (depth, 1)]:
        assert tensor.shape == [WORLDS, channels, SIDE, SIDE]
        assert tensor.stride() == [channels * SIDE * SIDE, 1, SIDE * channels, channels]
        assert tensor.numel() == WORLDS * channels * SIDE * SIDE
        assert (tensor.dim(), tensor.element_size(), tensor.dtype, tensor.device) == (4, 4, "float32", "cuda:0")
    assert colour.stride() == [12288, 1, 192, 3] and colour.numel() == 49152


def test_depth_is_each_worlds_height_above_the_plane_or_the_box_top(app, scene, tensors):
    read = drawn_depth(app, scene[1], tensors[1])
    assert (read.device, read.dtype, read.shape, read.strides, read.byte_offset) == (
        (2, 0),
        (2, 32, 1),
        [WORLDS, 1, SIDE, SIDE],
        [SIDE * SIDE, 1, SIDE, 1],
        0,
    )
    for world in range(WORLDS):
        depth = read.values[world, 0]
        plane, top = lift_height(world), lift_height(world) - BOX_HEIGHT
        # A camera looking straight down sees the plane at its height everywhere and
        # the box's top face 0.4 m nearer; the box's sides lie in between.
        on_plane = depth > plane - 1e-3
        on_top = depth < top + 1e-3
        assert on_plane.mean() > 0.5 and on_top.any(), f"world {world}"
        np.testing.assert_allclose(depth[on_plane], plane, rtol=1e-4, err_msg=f"world {world}")
        np.testing.assert_allclose(depth[on_top], top, rtol=1e-4, err_msg=f"world {world}")


def test_colour_tiles_show_each_worlds_box(app, scene, tensors):
    drawn_depth(app, scene[1], tensors[1])
    read = settled_colour(app, scene[1], tensors[0])
    assert (read.device, read.dtype, read.shape, read.strides, read.byte_offset) == (
        (2, 0),
        (2, 32, 1),
        [WORLDS, 3, SIDE, SIDE],
        [12288, 1, 192, 3],
        0,
    )
    tiles = np.concatenate([read.values[w].transpose(1, 2, 0) for w in range(WORLDS)], axis=1)
    # "front" at (0, -2, 2.2) looks along (0, 1, -1)/√2 at the box centre (0, 0, 0.2) of
    # world 0, 2√2 m away; f = 32 / tan(22.5°) = 77.25 px. World w's box, 0.1·w m along
    # x at that depth, is f · 0.1·w / 2√2 = 2.73·w px right of world 0's.
    red = read.values[:, 0] > 2 * read.values[:, 1]
    centres = [np.flatnonzero(red[w].any(axis=0))[[0, -1]].mean() for w in range(WORLDS)]
    for world in range(WORLDS):
        assert abs(centres[world] - centres[0] - 2.73 * world) <= 1, centres
    check_picture(np.clip(np.rint(tiles * 255), 0, 255).astype(np.uint8), "batch_front_tiles")


def test_two_capsules_of_a_tensor_share_one_import(standin, tensors):
    colour, _ = tensors
    imports = standin.standin_calls(b"cuImportExternalMemory")
    first, second = consume(colour.to_dlpack()), colour.to_dlpack()
    assert standin.standin_calls(b"cuImportExternalMemory") == imports
    assert consume(second).data == first.data
    assert standin.standin_live_imports() == 2, "one per buffer"


# A fresh interpreter per case: its batch app's CUDA context, or the lack of one.
LIFETIME = """
    import ctypes, gc, os
    import tarvensim
    from tarvensim.render import _exper
    model = tarvensim.load_mjcf_str(open({model!r}).read())
    data = tarvensim.SceneData(model)
    tarvensim.forward_kinematic(model, data)
    app = _exper.render_app_with_batch_render(headless=True)
    app.launch(model)
    tensor = None
    for _ in range(120):
        task = app.get_camera(0).capture()
        app.sync(data, wait=True)
        tensor = _exper.image_to_tensor(task.take_image())
        if tensor is not None:
            break
    driver = os.environ["TARVEN_CUDA_DRIVER"]
    lib = ctypes.CDLL(driver) if os.path.exists(driver) else None
    if lib:
        lib.standin_calls.argtypes = [ctypes.c_char_p]
        lib.standin_fail.argtypes = [ctypes.c_char_p, ctypes.c_int]
        lib.standin_fail(b"cuExternalMemoryGetMappedBuffer", int(os.environ.get("MAP_RESULT", "0")))
    capsules = []
    for _ in range(2):
        try:
            capsules.append(tensor.to_dlpack())
        except Exception as error:
            print("raised:", error)
        if lib:
            lib.standin_fail(b"cuExternalMemoryGetMappedBuffer", 0)
    if lib:
        print("imports", lib.standin_calls(b"cuImportExternalMemory"), lib.standin_live_imports())
        del capsules, tensor, task
        app.close()
        del app
        gc.collect()
        print("after", lib.standin_calls(b"cuDestroyExternalMemory"), lib.standin_live_imports())
"""


@pytest.mark.parametrize(
    "driver, map_result, out, err",
    [
        ("libcuda_standin.so", 0, "imports 1 1\nafter 1 0\n", ""),
        # The failed mapping destroyed the import and the descriptor with it: the retry
        # fails the same way and imports nothing.
        (
            "libcuda_standin.so",
            205,
            "raised: Error when loading cuda dll: CUDA_ERROR_MAP_FAILED\n" * 2 + "imports 1 0\nafter 1 0\n",
            "",
        ),
        (
            "no-such-driver.so",
            0,
            "raised: CUDA is not available, can not convert buffer to dlpack.\n" * 2,
            "Failed to create CudaContext: Could not load cuda runtime library\n",
        ),
    ],
)
def test_the_import_goes_with_the_app_and_without_a_driver_nothing_is_exported(
    render_environment, run_python, fixture_library, driver, map_result, out, err
):
    done = run_python(
        LIFETIME.format(model=str(BOX_ON_PLANE)),
        {"TARVEN_CUDA_DRIVER": str(fixture_library / driver), "MAP_RESULT": str(map_result)},
    )
    assert done.returncode == 0, done.stderr
    assert done.stdout == out
    assert err in done.stderr and (err or "Failed to create CudaContext" not in done.stderr)
