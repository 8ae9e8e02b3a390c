#pragma once

// The one type erasure of the job layer: a job record on the splitting frame,
// handed to `join` as its address plus a plain entry function.

#include "tarven_utils/fault.hpp"
#include "velkora_parallel/traits.hpp"

#include <concepts>
#include <exception>
#include <optional>
#include <utility>

namespace velkora_parallel::fork_join {

/// Runs `piece` (splitting it further as it decides) and returns the payload of the
/// first fault in its tree, left before right; null when nothing failed.
template <traits::SplitInto Piece, class Dispatcher, class Body>
  requires std::invocable<const Body&, Piece&&>
std::exception_ptr dispatch_to(Piece piece, const Dispatcher& dispatcher, const Body& body) noexcept;

}  // namespace velkora_parallel::fork_join

namespace velkora_parallel::typeless_job {

/// A job as `join` sees it. `execute(record)` never throws: it returns the fault
/// payload of the job (null when it succeeded).
struct JobRef {
  void* record;
  std::exception_ptr (*execute)(void* record) noexcept;

  std::exception_ptr run() const noexcept { return execute(record); }
};

/// A half of a split, waiting on the frame that split it until `join` runs it.
template <class Piece, class Dispatcher, class Body>
struct StackJob {
  std::optional<Piece> piece;  // taken out when the job runs
  const Dispatcher& dispatcher;
  const Body& body;

  JobRef as_job_ref();
};

template <class Record>
struct StackJobVTableImpl;

template <class Piece, class Dispatcher, class Body>
struct StackJobVTableImpl<StackJob<Piece, Dispatcher, Body>> {
  /// Runs the record at `record` once. A null address or a second run is a broken
  /// invariant, returned as a fault payload like any other: nothing may be thrown
  /// across the type-erased entry.
  static std::exception_ptr execute(void* record) noexcept {
    try {
      tarven_utils::check(record != nullptr, "record != nullptr");
      auto& job = *static_cast<StackJob<Piece, Dispatcher, Body>*>(record);
      tarven_utils::check(job.piece.has_value(), "job.piece.has_value()");
      Piece piece = std::move(*job.piece);
      job.piece.reset();
      return fork_join::dispatch_to(std::move(piece), job.dispatcher, job.body);
    } catch (...) {
      return std::current_exception();
    }
  }
};

template <class Piece, class Dispatcher, class Body>
JobRef StackJob<Piece, Dispatcher, Body>::as_job_ref() {
  return {this, &StackJobVTableImpl<StackJob>::execute};
}

}  // namespace velkora_parallel::typeless_job
