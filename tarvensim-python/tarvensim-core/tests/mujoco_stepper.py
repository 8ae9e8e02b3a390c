"""MuJoCo 2.2.2 (Debian's libmujoco, a test-only reference) through ctypes: a model loaded from
MJCF text, stepped, and its qpos and qvel read. mjData is opaque to ctypes but for the header
that precedes its state pointers, declared here as 2.2.2's mjdata.h lays it out."""

import ctypes
import ctypes.util
import functools
import pathlib
import tempfile

import numpy as np

LIBRARY = "libmujoco.so.2.2.2"
WARNINGS, TIMERS, SOLVER_STATS = 8, 13, 1000  # mjNWARNING, mjNTIMER, mjNSOLVER


class _WarningStat(ctypes.Structure):
    _fields_ = [("lastinfo", ctypes.c_int), ("number", ctypes.c_int)]


class _TimerStat(ctypes.Structure):
    _fields_ = [("duration", ctypes.c_double), ("number", ctypes.c_int)]


class _SolverStat(ctypes.Structure):
    _fields_ = [("improvement", ctypes.c_double), ("gradient", ctypes.c_double), ("lineslope", ctypes.c_double),
                ("nactive", ctypes.c_int), ("nchange", ctypes.c_int), ("neval", ctypes.c_int),
                ("nupdate", ctypes.c_int)]


class _DataHead(ctypes.Structure):
    """mjData up to qvel."""
    _fields_ = [("nstack", ctypes.c_int), ("nbuffer", ctypes.c_int), ("pstack", ctypes.c_int),
                ("maxuse_stack", ctypes.c_int), ("maxuse_con", ctypes.c_int), ("maxuse_efc", ctypes.c_int),
                ("warning", _WarningStat * WARNINGS), ("timer", _TimerStat * TIMERS),
                ("solver", _SolverStat * SOLVER_STATS), ("solver_iter", ctypes.c_int), ("solver_nnz", ctypes.c_int),
                ("solver_fwdinv", ctypes.c_double * 2), ("ne", ctypes.c_int), ("nf", ctypes.c_int),
                ("nefc", ctypes.c_int), ("ncon", ctypes.c_int), ("time", ctypes.c_double),
                ("energy", ctypes.c_double * 2), ("buffer", ctypes.c_void_p),
                ("stack", ctypes.POINTER(ctypes.c_double)), ("qpos", ctypes.POINTER(ctypes.c_double)),
                ("qvel", ctypes.POINTER(ctypes.c_double))]


class _ModelHead(ctypes.Structure):
    """mjModel's first sizes."""
    _fields_ = [("nq", ctypes.c_int), ("nv", ctypes.c_int)]


@functools.cache
def library():
    """The library, or None where it is not installed."""
    try:
        lib = ctypes.CDLL(LIBRARY)
    except OSError:
        return None
    lib.mj_loadXML.restype = ctypes.c_void_p
    lib.mj_loadXML.argtypes = [ctypes.c_char_p, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.mj_makeData.restype = ctypes.c_void_p
    lib.mj_makeData.argtypes = [ctypes.c_void_p]
    for name in ("mj_step", "mj_forward"):
        getattr(lib, name).argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    lib.mj_deleteData.argtypes = [ctypes.c_void_p]
    lib.mj_deleteModel.argtypes = [ctypes.c_void_p]
    return lib


def stepped_state(mjcf: str, steps: int) -> tuple[np.ndarray, np.ndarray]:
    """(qpos, qvel) after `steps` steps of the model from its initial state."""
    lib = library()
    error = ctypes.create_string_buffer(1000)
    with tempfile.TemporaryDirectory() as folder:
        path = pathlib.Path(folder) / "model.xml"
        path.write_text(mjcf)
        model = lib.mj_loadXML(str(path).encode(), None, error, len(error))
    assert model, error.value.decode()
    data = lib.mj_makeData(model)
    try:
        for _ in range(steps):
            lib.mj_step(model, data)
        sizes = _ModelHead.from_address(model)
        head = _DataHead.from_address(data)
        return (np.ctypeslib.as_array(head.qpos, (sizes.nq,)).copy(),
                np.ctypeslib.as_array(head.qvel, (sizes.nv,)).copy())
    finally:
        lib.mj_deleteData(data)
        lib.mj_deleteModel(model)

