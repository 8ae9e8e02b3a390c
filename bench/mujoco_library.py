"""libmujoco 2.2.2 (Debian's libmujoco-dev) through ctypes, with the signatures of the calls
the benchmarks make declared once: a model and its data are opaque pointers."""

import ctypes
import functools


@functools.cache
def mujoco_library() -> ctypes.CDLL:
    lib = ctypes.CDLL("libmujoco.so.2.2.2")
    lib.mj_loadXML.restype = ctypes.c_void_p
    lib.mj_loadXML.argtypes = [ctypes.c_char_p, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.mj_deleteModel.argtypes = [ctypes.c_void_p]
    lib.mj_makeData.restype = ctypes.c_void_p
    lib.mj_makeData.argtypes = [ctypes.c_void_p]
    lib.mj_step.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    return lib
