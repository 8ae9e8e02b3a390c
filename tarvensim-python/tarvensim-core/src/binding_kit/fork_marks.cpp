#include "binding_kit/fork_marks.hpp"

#include <pthread.h>

#include <atomic>
#include <mutex>

#include "tarven_utils/fault.hpp"

namespace tarvensim_python::binding_kit {

/// The registered objects, a doubly linked list under a mutex that the fork takes, so
/// that the child never sees the list half changed.
struct ForkMarkList {
  std::mutex mutex;
  ForkClearedMarks* first = nullptr;

  void add(ForkClearedMarks& marks) {
    const std::lock_guard lock(mutex);
    marks.next_ = first;
    if (first != nullptr) first->prev_ = &marks;
    first = &marks;
  }

  void remove(ForkClearedMarks& marks) {
    const std::lock_guard lock(mutex);
    if (marks.prev_ != nullptr) marks.prev_->next_ = marks.next_;
    if (marks.next_ != nullptr) marks.next_->prev_ = marks.prev_;
    if (first == &marks) first = marks.next_;
  }

  void clear_all() {
    for (ForkClearedMarks* marks = first; marks != nullptr; marks = marks->next_) marks->clear_in_child();
  }
};

namespace {

// Never destroyed: objects may unregister while static destructors run.
ForkMarkList& mark_list() {
  static auto* const list = new ForkMarkList();
  return *list;
}

void lock_marks_for_fork() { mark_list().mutex.lock(); }

void unlock_marks_in_parent() { mark_list().mutex.unlock(); }

void clear_marks_in_child() {
  ForkMarkList& list = mark_list();
  detail::forks_made.fetch_add(1, std::memory_order_relaxed);
  list.clear_all();
  list.mutex.unlock();
}

struct ForkMarkHandlers {
  ForkMarkHandlers() {
    mark_list();
    tarven_utils::check(pthread_atfork(&lock_marks_for_fork, &unlock_marks_in_parent, &clear_marks_in_child) == 0,
                        "pthread_atfork succeeded");
  }
};
const ForkMarkHandlers fork_mark_handlers;

}  // namespace

ForkClearedMarks::ForkClearedMarks() { mark_list().add(*this); }

ForkClearedMarks::~ForkClearedMarks() { mark_list().remove(*this); }

}  // namespace tarvensim_python::binding_kit
