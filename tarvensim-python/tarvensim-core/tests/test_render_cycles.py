"""Headless launch-and-close cycles leave nothing behind that grows with their number: the
Vulkan driver stays loaded after close, so the next launch finds its process-wide state
(lavapipe's executable code heap) instead of mapping it afresh. The C heap is tuned only
while a device on the CPU lives (app-framework's software_device_heap_test checks that the
tuning ends with the last device)."""

import ctypes
import os
import threading

import pytest

import tarvensim
from tarvensim import render
from front_camera_box import ONE_BOX
from sanitizers import sanitizer_runtime

pytestmark = pytest.mark.usefixtures("no_validation_messages", "render_environment")

PAGE = os.sysconf("SC_PAGE_SIZE")
BLOCK = 8 << 20
# The whole pages inside a block of BLOCK bytes, wherever it starts.
WHOLE_PAGES = BLOCK // PAGE - 1

libc = ctypes.CDLL("libc.so.6", use_errno=True)
libc.malloc.restype = ctypes.c_void_p
libc.malloc.argtypes = [ctypes.c_size_t]
libc.free.argtypes = [ctypes.c_void_p]
libc.mincore.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_char_p]
libc.dlopen.restype = ctypes.c_void_p
libc.dlopen.argtypes = [ctypes.c_char_p, ctypes.c_int]
libc.dlclose.argtypes = [ctypes.c_void_p]


def pages_resident_after_free() -> int:
    """How many whole pages of a block written and freed on a thread of its own (in a
    thread arena, as the driver's threads allocate) stay resident."""
    resident = []

    def allocate_and_free():
        block = libc.malloc(BLOCK)
        if not block:
            resident.append(None)
            return
        ctypes.memset(block, 1, BLOCK)
        first = (block + PAGE - 1) // PAGE * PAGE
        libc.free(block)
        flags = ctypes.create_string_buffer(WHOLE_PAGES)
        # ENOMEM: the block's mapping is gone, none of it is resident.
        if libc.mincore(first, WHOLE_PAGES * PAGE, flags) != 0:
            resident.append(0)
        else:
            resident.append(sum(flag & 1 for flag in flags.raw))

    thread = threading.Thread(target=allocate_and_free)
    thread.start()
    thread.join()
    assert resident[0] is not None, f"malloc({BLOCK}) failed"
    return resident[0]


def anonymous_executable_bytes() -> int:
    """The size of the process's anonymous writable and executable mappings (lavapipe's
    code heap; the kernel merges neighbours, so sizes are summed, not mappings counted)."""
    total = 0
    with open("/proc/self/maps") as maps:
        for line in maps:
            fields = line.split()
            if len(fields) == 5 and fields[1].startswith("rwx"):
                low, high = (int(address, 16) for address in fields[0].split("-"))
                total += high - low
    return total


def driver_loaded() -> bool:
    handle = libc.dlopen(b"libvulkan_lvp.so", os.RTLD_LAZY | os.RTLD_NOLOAD)
    if handle:
        libc.dlclose(handle)
    return bool(handle)


def test_cycles_keep_the_driver_loaded_and_map_its_code_heap_once():
    model = tarvensim.load_mjcf_str(ONE_BOX)
    executable = []
    for cycle in range(6):
        app = render.RenderApp(headless=True)
        app.launch(model)
        kept = pages_resident_after_free()
        app.close()
        # A sanitizer's runtime replaces malloc with an allocator of its own, which maps and
        # unmaps a large block whatever glibc's heap is tuned to: the tuning is seen only
        # where glibc's malloc serves the process.
        if not sanitizer_runtime():
            assert (cycle, kept) == (cycle, WHOLE_PAGES), "the software rasteriser's freed blocks are not kept"
        assert driver_loaded(), f"the driver was unloaded with its last instance (cycle {cycle})"
        executable.append(anonymous_executable_bytes())
    print("anonymous executable bytes after each close:", executable)
    assert executable == [executable[0]] * len(executable)
