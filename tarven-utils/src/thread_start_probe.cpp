#include "thread_start_probe.hpp"

#include <pthread.h>
#include <sys/mman.h>

#include <cerrno>
#include <latch>
#include <system_error>
#include <vector>

namespace tarven_utils::thread_pool::native {

namespace {

/// Threads that wait until released; the destructor releases and joins them, also
/// when the probe is left by an exception.
class ProbeThreads {
public:
  explicit ProbeThreads(std::size_t stack_size) {
    pthread_attr_init(&attributes_);
    pthread_attr_setstacksize(&attributes_, stack_size);
  }

  ProbeThreads(const ProbeThreads&) = delete;
  ProbeThreads& operator=(const ProbeThreads&) = delete;

  ~ProbeThreads() {
    release_.count_down();
    for (pthread_t thread : threads_) pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes_);
  }

  /// Starts one more thread; 0 or the error number of pthread_create.
  int start() {
    threads_.emplace_back();  // first, so that a started thread always has its entry
    const int error = pthread_create(&threads_.back(), &attributes_, &wait_for_release, &release_);
    if (error != 0) threads_.pop_back();
    return error;
  }

private:
  static void* wait_for_release(void* release) {
    static_cast<std::latch*>(release)->wait();
    return nullptr;
  }

  pthread_attr_t attributes_;
  std::latch release_{1};
  std::vector<pthread_t> threads_;
};

/// 0 when `bytes` of address space can be reserved (and are freed again), else errno.
int reservation_error(std::size_t bytes) {
  if (bytes == 0) return 0;
  void* reserved = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (reserved == MAP_FAILED) return errno;
  munmap(reserved, bytes);
  return 0;
}

}  // namespace

std::expected<void, std::string> probe_thread_starts(std::size_t count, std::size_t stack_size,
                                                     std::size_t more_address_space) {
  ProbeThreads threads(stack_size);
  for (std::size_t i = 0; i < count; ++i) {
    if (const int error = threads.start()) return std::unexpected(std::system_category().message(error));
  }
  if (const int error = reservation_error(more_address_space)) {
    return std::unexpected(std::system_category().message(error));
  }
  return {};
}

}  // namespace tarven_utils::thread_pool::native
