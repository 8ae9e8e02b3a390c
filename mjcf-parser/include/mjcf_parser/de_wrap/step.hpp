#pragma once

// A step of the tracked read as a coroutine, so that reading nested elements costs
// heap, not call stack: a step that needs the value of a nested read awaits it,
// which suspends the step and hands the nested one to a driver loop. The loop keeps
// the steps in progress on an explicit stack and always resumes the innermost; a
// finished step leaves the stack and its awaiting step goes on. However deep the
// document, the call stack holds the loop and one step.

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace mjcf_parser::de_wrap {

/// The steps in progress, innermost last.
class StepStack {
public:
  void push(std::coroutine_handle<> step) { steps_.push_back(step); }
  void pop() { steps_.pop_back(); }

  /// Resumes the innermost step until none is left.
  void run() {
    while (!steps_.empty()) steps_.back().resume();
  }

private:
  std::vector<std::coroutine_handle<>> steps_;
};

/// A lazily started step giving a T. It runs when awaited by another step, or when
/// `run` drives it as the outermost one.
template <class T>
class [[nodiscard]] Step {
public:
  struct promise_type {
    std::optional<T> value;
    std::exception_ptr exception;
    StepStack* stack = nullptr;

    Step get_return_object() { return Step(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    auto final_suspend() noexcept {
      struct Leave {
        bool await_ready() noexcept { return false; }
        void await_suspend(std::coroutine_handle<promise_type> self) noexcept { self.promise().stack->pop(); }
        void await_resume() noexcept {}
      };
      return Leave{};
    }
    void return_value(T result) { value.emplace(std::move(result)); }
    // Kept for the awaiting step, so that an exception climbs the steps one at a time.
    void unhandled_exception() { exception = std::current_exception(); }
  };

  Step(Step&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Step& operator=(Step&& other) noexcept {
    if (this != &other) {
      destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;
  ~Step() { destroy(); }

  bool await_ready() const noexcept { return false; }
  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> awaiting) {
    handle_.promise().stack = awaiting.promise().stack;
    handle_.promise().stack->push(handle_);
  }
  T await_resume() { return result(); }

  /// Drives this step and every step it awaits to the end.
  T run() && {
    StepStack stack;
    handle_.promise().stack = &stack;
    stack.push(handle_);
    stack.run();
    return result();
  }

private:
  explicit Step(std::coroutine_handle<promise_type> handle) : handle_(handle) {}

  T result() {
    promise_type& promise = handle_.promise();
    if (promise.exception) std::rethrow_exception(promise.exception);
    return std::move(*promise.value);
  }

  void destroy() {
    if (handle_) handle_.destroy();
  }

  std::coroutine_handle<promise_type> handle_;
};

}  // namespace mjcf_parser::de_wrap
