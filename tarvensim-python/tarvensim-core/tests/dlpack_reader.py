"""A DLPack consumer of our own, in ctypes: it reads a "dltensor" capsule the way a
framework's import does (renaming it "used_dltensor", so its destructor leaves it
alone) and calls the managed tensor's deleter exactly once when done."""

import ctypes
from dataclasses import dataclass

import numpy as np


class DLDevice(ctypes.Structure):
    _fields_ = [("device_type", ctypes.c_int32), ("device_id", ctypes.c_int32)]


class DLDataType(ctypes.Structure):
    _fields_ = [("code", ctypes.c_uint8), ("bits", ctypes.c_uint8), ("lanes", ctypes.c_uint16)]


class DLTensor(ctypes.Structure):
    _fields_ = [
        ("data", ctypes.c_void_p),
        ("device", DLDevice),
        ("ndim", ctypes.c_int32),
        ("dtype", DLDataType),
        ("shape", ctypes.POINTER(ctypes.c_int64)),
        ("strides", ctypes.POINTER(ctypes.c_int64)),
        ("byte_offset", ctypes.c_uint64),
    ]


class DLManagedTensor(ctypes.Structure):
    pass


DELETER = ctypes.CFUNCTYPE(None, ctypes.POINTER(DLManagedTensor))
DLManagedTensor._fields_ = [("dl_tensor", DLTensor), ("manager_ctx", ctypes.c_void_p), ("deleter", DELETER)]

_get_pointer = ctypes.pythonapi.PyCapsule_GetPointer
_get_pointer.restype = ctypes.c_void_p
_get_pointer.argtypes = [ctypes.py_object, ctypes.c_char_p]
_set_name = ctypes.pythonapi.PyCapsule_SetName
_set_name.restype = ctypes.c_int
_set_name.argtypes = [ctypes.py_object, ctypes.c_char_p]
_is_valid = ctypes.pythonapi.PyCapsule_IsValid
_is_valid.restype = ctypes.c_int
_is_valid.argtypes = [ctypes.py_object, ctypes.c_char_p]
# The capsule keeps a pointer to its new name: the bytes must outlive it.
USED_NAME = b"used_dltensor"


@dataclass
class ReadTensor:
    device: tuple
    dtype: tuple
    shape: list
    strides: list
    byte_offset: int
    data: int
    values: np.ndarray  # float32, indexed [n, c, h, w] through the strides


def consume(capsule) -> ReadTensor:
    """Reads the tensor (its floats copied out, the data pointer being host memory of
    the stand-in driver), renames the capsule and calls the deleter once."""
    if not _is_valid(capsule, b"dltensor"):
        raise ValueError("not an unconsumed dltensor capsule")
    managed = DLManagedTensor.from_address(_get_pointer(capsule, b"dltensor"))
    t = managed.dl_tensor
    shape = [t.shape[i] for i in range(t.ndim)]
    strides = [t.strides[i] for i in range(t.ndim)]
    extent = 1 + sum((n - 1) * s for n, s in zip(shape, strides))
    flat = np.ctypeslib.as_array((ctypes.c_float * extent).from_address(t.data + t.byte_offset)).copy()
    values = np.lib.stride_tricks.as_strided(flat, shape=shape, strides=[4 * s for s in strides]).copy()
    read = ReadTensor(
        (t.device.device_type, t.device.device_id),
        (t.dtype.code, t.dtype.bits, t.dtype.lanes),
        shape,
        strides,
        t.byte_offset,
        t.data,
        values,
    )
    _set_name(capsule, USED_NAME)
    managed.deleter(ctypes.pointer(managed))
    return read
