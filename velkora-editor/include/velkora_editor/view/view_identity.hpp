#pragma once

// The identity text of a view kind, "namespace::name": a static literal (a kind's own
// constant) or an owned text. Equality and hashing are by content, so an owned
// "builtin::log" finds the kind registered under the static one.

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <variant>

namespace velkora_editor::view {

class ViewIdentity {
 public:
  /// A static identity; `text` must outlive the program (a literal).
  constexpr explicit ViewIdentity(const char* text) : text_(std::string_view(text)) {}
  static ViewIdentity owned(std::string text) { return ViewIdentity(std::move(text)); }

  std::string_view text() const {
    return std::visit([](const auto& t) { return std::string_view(t); }, text_);
  }
  bool is_static() const { return std::holds_alternative<std::string_view>(text_); }
  /// "ViewIdentity(builtin::log)".
  std::string debug_text() const { return fmt::format("ViewIdentity({})", text()); }

  bool operator==(const ViewIdentity& other) const { return text() == other.text(); }

 private:
  explicit ViewIdentity(std::string text) : text_(std::move(text)) {}

  std::variant<std::string_view, std::string> text_;
};

}  // namespace velkora_editor::view

template <>
struct std::hash<velkora_editor::view::ViewIdentity> {
  std::size_t operator()(const velkora_editor::view::ViewIdentity& identity) const noexcept {
    return std::hash<std::string_view>{}(identity.text());
  }
};

/// Displays the text unchanged.
template <>
struct fmt::formatter<velkora_editor::view::ViewIdentity> : fmt::formatter<std::string_view> {
  auto format(const velkora_editor::view::ViewIdentity& identity, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(identity.text(), ctx);
  }
};
