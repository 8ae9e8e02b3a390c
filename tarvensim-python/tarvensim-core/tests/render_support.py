"""What the render tests share: the GPU tests' environment, the check that the log
holds no validation message, and the picture comparison against the goldens in
testdata/golden/tarvensim-python/."""

import os
import pathlib

import numpy as np

REPO_ROOT = pathlib.Path(__file__).resolve().parents[3]
GOLDEN_DIR = REPO_ROOT / "testdata" / "golden" / "tarvensim-python"
OUTPUT_DIR = REPO_ROOT / "build" / "test-output" / "tarvensim-python"
LAVAPIPE_ICD = "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json"
VALIDATION_MARK = "Vulkan validation:"


def gpu_environment(runtime_dir: pathlib.Path) -> dict:
    """lavapipe as the only driver, two rasteriser threads, a private runtime folder
    and the validation layer on, as CTest gives the GPU tests."""
    return {
        "VK_ICD_FILENAMES": LAVAPIPE_ICD,
        "LP_NUM_THREADS": "2",
        "XDG_RUNTIME_DIR": str(runtime_dir),
        "TARVEN_VK_VALIDATION": "1",
    }


def validation_lines(log: str) -> list[str]:
    return [line for line in log.splitlines() if VALIDATION_MARK in line]


def picture_difference(actual: np.ndarray, golden: np.ndarray) -> tuple[float, float]:
    """(share of pixels with a channel more than 2/255 off, mean difference in /255)."""
    if actual.shape != golden.shape:
        raise AssertionError(f"picture shape {actual.shape} differs from the golden's {golden.shape}")
    diff = np.abs(actual.astype(np.int16) - golden.astype(np.int16))
    off = np.any(diff > 2, axis=-1)
    return float(off.mean()), float(diff.mean())


def pictures_match(actual: np.ndarray, golden: np.ndarray) -> bool:
    """At least 99.5 % of pixels within 2/255 in every channel, mean difference at most 0.5/255."""
    off_share, mean = picture_difference(actual, golden)
    return off_share <= 0.005 and mean <= 0.5


def golden_picture(name: str) -> np.ndarray | None:
    """The golden `name`.png, or None when there is none."""
    from PIL import Image

    path = GOLDEN_DIR / f"{name}.png"
    return np.asarray(Image.open(path)) if path.exists() else None


def check_picture(actual: np.ndarray, name: str) -> None:
    """Compares `actual` (height, width, channels uint8) with the golden `name`.png.
    With TARVEN_UPDATE_GOLDENS=1 the golden is rewritten instead; a missing or
    differing golden fails and leaves the actual picture under build/test-output/."""
    from PIL import Image

    golden_path = GOLDEN_DIR / f"{name}.png"
    if os.environ.get("TARVEN_UPDATE_GOLDENS") == "1":
        GOLDEN_DIR.mkdir(parents=True, exist_ok=True)
        Image.fromarray(actual).save(golden_path)
        return
    golden = golden_picture(name)
    if golden is not None:
        if pictures_match(actual, golden):
            return
        problem = "differs from its golden (share off, mean: {:.4f}, {:.3f})".format(*picture_difference(actual, golden))
    else:
        problem = "has no golden yet"
    OUTPUT_DIR.mkdir(parents=True, exist_ok=True)
    Image.fromarray(actual).save(OUTPUT_DIR / f"{name}.png")
    raise AssertionError(f"picture {name} {problem}; actual written to {OUTPUT_DIR / (name + '.png')}")
