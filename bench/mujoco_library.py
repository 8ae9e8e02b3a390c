"""libmujoco 2.2.2 (Debian's libmujoco-dev) through ctypes, with the signatures of the calls
the benchmarks make declared once: a model and its data are opaque pointers but for the
head of mjData, declared as 2.2.2's mjdata.h lays it out up to its velocities. Also
the copy of an MJCF file that 2.2.2 reads."""

import ctypes
import functools
import pathlib
import xml.etree.ElementTree
from collections.abc import Sequence

# Attributes of newer MJCF that MuJoCo 2.2.2 refuses.
UNKNOWN_TO_MUJOCO = ("actuatorfrclimited", "actuatorfrcrange")
WARNINGS, TIMERS, SOLVER_STATS = 8, 13, 1000  # mjNWARNING, mjNTIMER, mjNSOLVER


class DataHead(ctypes.Structure):
    """mjData up to qvel (the statistics arrays as opaque bytes of their size)."""
    _fields_ = [("sizes", ctypes.c_int * 6), ("warning", ctypes.c_int * (2 * WARNINGS)),
                ("timer", (ctypes.c_double * 2) * TIMERS), ("solver", (ctypes.c_double * 5) * SOLVER_STATS),
                ("solver_iter", ctypes.c_int), ("solver_nnz", ctypes.c_int),
                ("solver_fwdinv", ctypes.c_double * 2), ("ne", ctypes.c_int), ("nf", ctypes.c_int),
                ("nefc", ctypes.c_int), ("ncon", ctypes.c_int), ("time", ctypes.c_double),
                ("energy", ctypes.c_double * 2), ("buffer", ctypes.c_void_p),
                ("stack", ctypes.POINTER(ctypes.c_double)), ("qpos", ctypes.POINTER(ctypes.c_double)),
                ("qvel", ctypes.POINTER(ctypes.c_double))]


class ModelHead(ctypes.Structure):
    """mjModel's first sizes."""
    _fields_ = [("nq", ctypes.c_int), ("nv", ctypes.c_int)]


@functools.cache
def mujoco_library() -> ctypes.CDLL:
    lib = ctypes.CDLL("libmujoco.so.2.2.2")
    lib.mj_loadXML.restype = ctypes.c_void_p
    lib.mj_loadXML.argtypes = [ctypes.c_char_p, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.mj_deleteModel.argtypes = [ctypes.c_void_p]
    lib.mj_makeData.restype = ctypes.c_void_p
    lib.mj_makeData.argtypes = [ctypes.c_void_p]
    lib.mj_deleteData.argtypes = [ctypes.c_void_p]
    lib.mj_step.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    return lib


def mujoco_copy(path: pathlib.Path, folder: pathlib.Path) -> pathlib.Path:
    """Writes into `folder` the file without the attributes MuJoCo 2.2.2 does not know,
    its asset folders made absolute, and returns the copy's path. MuJoCo reads an
    included file from beside the file that includes it, so each is copied the same way
    to its place beside the copy (each file once: a cycle is left for MuJoCo to refuse)."""
    pending = [(path, folder)]
    done = set()
    while pending:
        source, target = pending.pop()
        if source.resolve() in done:
            continue
        done.add(source.resolve())
        tree = xml.etree.ElementTree.parse(source)
        for include in tree.getroot().iter("include"):
            relative = pathlib.Path(include.get("file", ""))
            if include.get("file") and not relative.is_absolute():
                (target / relative.parent).mkdir(parents=True, exist_ok=True)
                pending.append((source.parent / relative, target / relative.parent))
        for element in tree.iter():
            for attribute in UNKNOWN_TO_MUJOCO:
                element.attrib.pop(attribute, None)
        for compiler in tree.getroot().iter("compiler"):
            for key in ("meshdir", "assetdir", "texturedir"):
                if key in compiler.attrib:
                    compiler.set(key, str((source.parent / compiler.get(key)).resolve()) + "/")
        tree.write(target / source.name)
    return folder / path.name


def mujoco_contact_counts(path: pathlib.Path, steps: int) -> list[int]:
    """MuJoCo's ncon after each of `steps` steps of the file from its initial state."""
    return mujoco_contact_counts_from_starts(path, steps, [None])[0]


def mujoco_contact_counts_from_starts(path: pathlib.Path, steps: int,
                                      nudges: Sequence[tuple[int, float] | None]) -> list[list[int]]:
    """MuJoCo's ncon after each of `steps` steps of the file, from each of several starts:
    its initial state with `nudge` = (DOF, change) added to one velocity, or as it is where
    the nudge is None (a chaotic model's figures over nearby starts). The file loads once."""
    lib = mujoco_library()
    error = ctypes.create_string_buffer(1000)
    model = lib.mj_loadXML(str(path).encode(), None, error, len(error))
    if not model:
        raise RuntimeError(f"MuJoCo cannot load {path}: {error.value.decode()}")
    try:
        velocities = ModelHead.from_address(model).nv
        for nudge in nudges:
            if nudge is not None and not 0 <= nudge[0] < velocities:
                raise IndexError(f"DOF {nudge[0]} is not one of the model's {velocities} velocities")
        return [_contact_counts(lib, model, steps, nudge) for nudge in nudges]
    finally:
        lib.mj_deleteModel(model)


def _contact_counts(lib: ctypes.CDLL, model: int, steps: int, nudge: tuple[int, float] | None) -> list[int]:
    data = lib.mj_makeData(model)
    try:
        head = DataHead.from_address(data)
        if nudge is not None:
            dof, change = nudge
            head.qvel[dof] += change
        counts = []
        for _ in range(steps):
            lib.mj_step(model, data)
            counts.append(head.ncon)
        return counts
    finally:
        lib.mj_deleteData(data)
