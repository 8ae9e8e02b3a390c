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

  /// The value of field `index`; throws `CrateError` when its rep or the data it points at
  /// is damaged.
  Value read_field(std::size_t index);

 private:
  ByteReader in_;
  const CrateFile& file_;
  /// Values and array elements left to decode: a file whose values point at each other
  /// many times over would otherwise take unbounded time.
  std::uint64_t budget_;
  /// Bytes of token, string and path text left to copy into values, for the same reason.
  std::uint64_t text_budget_;

  /// The value of `rep`, which was stored at `rep_at`.
  Value read(std::uint64_t rep, Where rep_at, std::size_t depth);
  void spend(std::uint64_t items, Where where);
  const std::string& charged(const std::string& text, Where where);
  const std::string& token_text(std::uint64_t index, Where where);
  const std::string& string_text(std::uint64_t index, Where where);
  const std::string& path_text(std::uint64_t index, Where where);
  std::string read_token();
  std::string read_string();
  std::string read_path();
  Value inlined(unsigned type, std::uint64_t payload, Where rep_at);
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
