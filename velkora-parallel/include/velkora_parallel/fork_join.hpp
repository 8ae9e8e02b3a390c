#pragma once

// The recursive parallel-for: split a piece, run the halves as a fork-join pair,
// split again, until a piece stays whole and the body runs on it.
//
// Faults (any exception) never cross a job boundary as exceptions: each level
// catches them and returns the payload (std::exception_ptr, null = none); at every
// join the left half's payload wins and the right one is dropped. Only
// `parallel_for_job`, at the top of the tree, throws the surviving payload again.

#include "velkora_parallel/traits.hpp"
#include "velkora_parallel/typeless_job.hpp"

#include <concepts>
#include <exception>
#include <functional>
#include <utility>
#include <variant>

namespace velkora_parallel::fork_join {

/// A dispatcher that runs two jobs as a pair, possibly at the same time, and waits
/// for both; it returns a's payload if a failed, else b's (null when both succeeded).
template <class D>
concept ForkJoin = requires(const D& dispatcher, typeless_job::JobRef a, typeless_job::JobRef b) {
  { dispatcher.join(a, b) } -> std::same_as<std::exception_ptr>;
};

template <traits::SplitInto Piece, class Dispatcher, class Body>
  requires std::invocable<const Body&, Piece&&>
std::exception_ptr dispatch_to(Piece piece, const Dispatcher& dispatcher, const Body& body) noexcept {
  static_assert(ForkJoin<Dispatcher>);
  try {
    auto split = std::move(piece).split();
    if (auto* whole = std::get_if<0>(&split)) {
      std::invoke(body, std::move(*whole));
      return nullptr;
    }
    auto& [left, right] = std::get<1>(split);
    typeless_job::StackJob<Piece, Dispatcher, Body> a{std::move(left), dispatcher, body};
    typeless_job::StackJob<Piece, Dispatcher, Body> b{std::move(right), dispatcher, body};
    return dispatcher.join(a.as_job_ref(), b.as_job_ref());
  } catch (...) {
    return std::current_exception();
  }
}

/// Runs the whole job tree of `job` from a worker of the dispatcher's pool; the
/// first fault of the tree (left before right) is thrown again here, as the same
/// exception object, after every half has run to completion.
template <ForkJoin Dispatcher, traits::SplitInto Job, class Body>
  requires std::invocable<const Body&, Job&&>
void parallel_for_job(const Dispatcher& dispatcher, Job job, const Body& body) {
  if (std::exception_ptr payload = dispatch_to(std::move(job), dispatcher, body)) std::rethrow_exception(payload);
}

}  // namespace velkora_parallel::fork_join
