#pragma once

// The process-unique, never reused id of one view instance.

#include <fmt/format.h>

#include <atomic>
#include <compare>
#include <cstdint>
#include <functional>
#include <string>

namespace velkora_editor::view {

class ViewId {
 public:
  constexpr explicit ViewId(std::uint64_t value) : value_(value) {}

  /// The next id of the process: 1 first, then 2, ... up to 2^64 − 2. Faults with
  /// "ViewId allocator exhausted" when the counter has reached 2^64 − 1 or wrapped to 0,
  /// leaving it there, so no id is ever handed out twice.
  static ViewId next();

  constexpr std::uint64_t get() const { return value_; }
  /// "ViewId(42)".
  std::string debug_text() const { return fmt::format("ViewId({})", value_); }

  constexpr auto operator<=>(const ViewId&) const = default;

 private:
  std::uint64_t value_;
};

/// The next id ViewId::next hands out.
inline std::atomic<std::uint64_t> NEXT_VIEW_ID{1};

}  // namespace velkora_editor::view

template <>
struct std::hash<velkora_editor::view::ViewId> {
  std::size_t operator()(velkora_editor::view::ViewId id) const noexcept {
    return std::hash<std::uint64_t>{}(id.get());
  }
};

/// Displays the number in decimal.
template <>
struct fmt::formatter<velkora_editor::view::ViewId> : fmt::formatter<std::uint64_t> {
  auto format(velkora_editor::view::ViewId id, fmt::format_context& ctx) const {
    return fmt::formatter<std::uint64_t>::format(id.get(), ctx);
  }
};
