#pragma once

// Turns the 64-bit value reps of a crate file into layer values.

#include <cstdint>
#include <string>
#include <string_view>

#include "crate_bytes.hpp"
#include "crate_file.hpp"
#include "usd/value.hpp"

namespace usd::crate {

class ValueReader {
 public:
  ValueReader(std::string_view bytes, const CrateFile& file);

  /// The value of a rep; throws `CrateError` when it points at damaged data.
  Value read(std::uint64_t rep, std::size_t depth = 0);

 private:
  ByteReader in_;
  const CrateFile& file_;
  /// Values and array elements left to decode: a file whose values point at each other
  /// many times over would otherwise take unbounded time.
  std::uint64_t budget_;
  /// Bytes of token, string and path text left to copy into values, for the same reason.
  std::uint64_t text_budget_;

  void spend(std::uint64_t items);
  const std::string& charged(const std::string& text);
  const std::string& token_text(std::uint64_t index);
  const std::string& string_text(std::uint64_t index);
  const std::string& path_text(std::uint64_t index);
  Value inlined(unsigned type, std::uint64_t payload);
  Value at_offset(unsigned type, std::size_t depth);
  Value array(unsigned type, bool compressed, bool empty);
  Value nested(std::size_t depth);
  Dictionary dictionary(std::size_t depth);
  CompositionArc arc(bool is_reference, std::size_t depth);
  template <class T, class Item>
  ListOp<T> list_op(Item item);
  Value time_samples(std::size_t depth);
};

}  // namespace usd::crate
