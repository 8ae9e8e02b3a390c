#pragma once

// ThreadSanitizer cannot see how oneTBB (a library built without it) hands a job to a
// worker and tells the sender that the job has ended: the sender's writes before the
// hand-off and the job's reads of them look unordered, and so do the job's writes and
// the sender's reads after the wait. Each hand-off names one address as a release by
// the thread that hands on and an acquire by the thread that takes over, which orders
// them as the library does. Outside a ThreadSanitizer build these do nothing.

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace tarven_utils::thread_pool::native {

inline void handoff_release([[maybe_unused]] void* token) {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(token);
#endif
}

inline void handoff_acquire([[maybe_unused]] void* token) {
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(token);
#endif
}

}  // namespace tarven_utils::thread_pool::native
