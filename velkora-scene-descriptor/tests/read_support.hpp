#pragma once

// Reading scene-descriptor records from JSON text in tests.

#include <gtest/gtest.h>

#include <expected>
#include <string>
#include <string_view>

#include "velkora_scene_descriptor/serde/json.hpp"

namespace read_support {

/// The record read from `document`; a read error fails the test.
template <class T>
T read(std::string_view document) {
  auto value = velkora_scene_descriptor::serde::from_json<T>(document);
  if (!value) {
    ADD_FAILURE() << "reading " << document << " failed: " << value.error().message();
    return T{};
  }
  return std::move(*value);
}

/// The message of the read error, or "<read>" when the document reads.
template <class T>
std::string error_of(std::string_view document) {
  auto value = velkora_scene_descriptor::serde::from_json<T>(document);
  return value ? std::string("<read>") : value.error().message();
}

/// The failure message of a check, or "<ok>" when it passes.
inline std::string message_of(const std::expected<void, std::string>& checked) {
  return checked ? std::string("<ok>") : checked.error();
}

/// A document and the message reading it must fail with.
struct ErrorCase {
  const char* document;
  const char* message;
};

template <class T>
void expect_errors(std::initializer_list<ErrorCase> cases) {
  for (const auto& c : cases) EXPECT_EQ(error_of<T>(c.document), c.message) << c.document;
}

}  // namespace read_support
