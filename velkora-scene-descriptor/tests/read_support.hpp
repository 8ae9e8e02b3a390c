#pragma once

// Reading scene-descriptor records from JSON text in tests.

#include <gtest/gtest.h>

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "tarven_utils/nesting_limit.hpp"
#include "velkora_scene_descriptor/serde/json.hpp"
#include "velkora_scene_descriptor/serde/reader_stack.hpp"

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

/// Runs `work` with the stack of a read nested to the readers' limit and waits for it. The
/// sample records are destroyed by recursion, one call per level: a value that deep would
/// overflow the main thread's stack in an unoptimised or sanitized build.
inline void with_stack_for_the_nesting_limit(const std::function<void()>& work) {
  auto ran = velkora_scene_descriptor::serde::run_with_stack(tarven_utils::kMaxNestingDepth + 1, work);
  ASSERT_TRUE(ran.has_value()) << ran.error();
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
