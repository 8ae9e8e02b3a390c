#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace velkora_scene_descriptor::serde {

/// The one error of a document read: the message text and, once known, the line
/// (from 1) and column (bytes taken on that line) at which the reader stood.
/// Line 0 means the error has no position yet.
struct ReadError {
  std::string text;
  std::uint64_t line = 0;
  std::uint64_t column = 0;

  bool has_position() const { return line != 0; }

  /// "{text} at line {line} column {column}", or the bare text without a position.
  std::string message() const;
};

template <class T>
using ReadResult = std::expected<T, ReadError>;

}  // namespace velkora_scene_descriptor::serde
