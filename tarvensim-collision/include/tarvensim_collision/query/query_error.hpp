#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace tarvensim_collision::query {

/// Why a contact query refused its arguments. Arguments are checked before any
/// world data is read, and a refused call changes nothing.
class QueryError {
public:
  enum class Kind : std::uint8_t {
    /// A geometry, link or collider index at or beyond its list (an `IndexError`
    /// in Python).
    IndexOutOfBounds,
    /// One geometry named twice where a collider pair is to be formed.
    SameIndices,
    /// An output buffer of the wrong length.
    OutputLength,
  };

  /// "index out of bounds: the len is {len} but the index is {index}".
  static QueryError index_out_of_bounds(std::uint64_t len, std::uint64_t index);
  /// "OrderedPair cannot have the same indices".
  static QueryError same_indices();
  /// "output length {actual} does not match 6 × {links} links".
  static QueryError output_length(std::uint64_t actual, std::uint64_t links);

  Kind kind() const { return kind_; }
  const std::string& message() const { return message_; }

private:
  QueryError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  Kind kind_;
  std::string message_;
};

}  // namespace tarvensim_collision::query
