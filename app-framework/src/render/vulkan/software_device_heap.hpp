#pragma once

namespace app_framework::render {

/// Tunes the C heap for a device that runs on the CPU (lavapipe). Its queue thread
/// allocates each draw's shaded vertices with malloc and frees them after the draw;
/// glibc hands the freed top of that thread's arena back to the kernel once it passes
/// the trim threshold (128 KiB by default) and serves large blocks with mmap, so the
/// next draw takes a page fault on every page again: a third of that thread's time in
/// a frame of many views. Freed heap up to 1 GiB is kept, and blocks below 32 MiB come
/// from the heap. Process-wide and once; a GPU device leaves the heap alone.
void keep_freed_heap_for_software_device();

}  // namespace app_framework::render
