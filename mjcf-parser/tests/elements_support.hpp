#pragma once

// Shared helpers of the element tests: read a document and get the failure text.

#include "mjcf_parser/elements/parse_extended_buf.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace mjcf_parser::model::testing {

/// Reads `xml` through the whole entry; fails the test on a read error.
inline Mujoco read_model(std::string_view xml) {
  auto model = parse_extended_buf(xml);
  if (!model) ADD_FAILURE() << "unexpected error: " << model.error().message() << "\nin " << xml;
  return model ? std::move(*model) : Mujoco{};
}

/// The display text of the entry's failure, or "" when `xml` reads and checks cleanly.
inline std::string failure_of(std::string_view xml) {
  auto model = parse_extended_buf(xml);
  return model ? std::string() : model.error().message();
}

/// `<mujoco>` around `body`.
inline std::string doc(std::string_view body) { return "<mujoco>" + std::string(body) + "</mujoco>"; }

}  // namespace mjcf_parser::model::testing
