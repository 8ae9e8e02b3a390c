#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <utility>
#include <variant>

namespace tarven_utils::thread_pool {

/// Why the shared worker pool could not be created by `init`.
class ThreadPoolInitError {
public:
  /// The target has no CPU-affinity facility (never produced on Linux).
  struct UnsupportedPlatform {
    bool operator==(const UnsupportedPlatform&) const = default;
  };
  /// `core_ids` was given but empty.
  struct EmptyCoreIds {
    bool operator==(const EmptyCoreIds&) const = default;
  };
  /// `core_ids` was given but the cores available to the process cannot be listed.
  struct NoAvailableCoreIds {
    bool operator==(const NoAvailableCoreIds&) const = default;
  };
  /// The first id of `core_ids` that is not available to the process.
  struct UnknownCoreId {
    std::size_t core_id;
    bool operator==(const UnknownCoreId&) const = default;
  };
  /// The pool exists already (made by an earlier `init` or by its first use).
  struct AlreadyInitialized {
    bool operator==(const AlreadyInitialized&) const = default;
  };
  /// The pool platform failed to build the pool; `error` is its description.
  struct BuildPool {
    std::string error;
    bool operator==(const BuildPool&) const = default;
  };

  using Variant = std::variant<UnsupportedPlatform, EmptyCoreIds, NoAvailableCoreIds, UnknownCoreId,
                               AlreadyInitialized, BuildPool>;

  /// From any one variant, e.g. `ThreadPoolInitError(ThreadPoolInitError::EmptyCoreIds{})`.
  template <class Kind>
    requires std::constructible_from<Variant, Kind&&>
  ThreadPoolInitError(Kind&& kind) : variant_(std::forward<Kind>(kind)) {}

  const Variant& variant() const { return variant_; }

  template <class Kind>
  bool is() const {
    return std::holds_alternative<Kind>(variant_);
  }

  /// The text shown to users, e.g. "CPU core id 99 is not available".
  std::string message() const;

  /// The variant's name, with its payload in parentheses: "UnknownCoreId(99)",
  /// "BuildPool(\"...\")", "EmptyCoreIds".
  std::string debug() const;

  bool operator==(const ThreadPoolInitError&) const = default;

private:
  Variant variant_;
};

}  // namespace tarven_utils::thread_pool
