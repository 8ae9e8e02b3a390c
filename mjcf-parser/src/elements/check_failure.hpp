#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <tarven_utils/text.hpp>

#include "mjcf_parser/elements/checks.hpp"

namespace mjcf_parser::model::detail {

/// A failed check: the validation error with `message`.
inline CheckResult fail(std::string message) { return std::unexpected(ParseError::validation(std::move(message))); }

/// `message`, then " {info}" when the element's source tag is known.
inline std::string at(std::string message, std::string_view info) {
  return info.empty() ? message : message + " " + std::string(info);
}

/// An element's name in a message: quoted ("\"hip\""), or "unnamed" for an element without one.
inline std::string name_text(const std::optional<std::string>& name) {
  return name ? tarven_utils::text::debug(*name) : std::string("unnamed");
}

/// The failure `error` of reading a value of the element, with the element's source tag.
inline CheckResult fail_at(const ParseError& error, std::string_view info) { return fail(at(error.message(), info)); }

}  // namespace mjcf_parser::model::detail
