#include "mutator.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace tarven_fuzz::driver {

namespace {

constexpr std::array<std::uint8_t, 16> kInterestingBytes = {0x00, 0x01, 0x7f, 0x80, 0xff, 0xfe, '0', '9',
                                                            '-',  '"',  '<',  '>',  '{',  '}',  '\\', '\n'};

// Numbers at the edges of what the readers convert: signs, overflow of 32 and 64 bits,
// float overflow and underflow, NaN and infinity spelled as text.
constexpr std::array<std::string_view, 18> kInterestingNumbers = {
    "0",          "-1",         "1",          "-0",   "2147483647", "2147483648", "-2147483649", "4294967295",
    "4294967296", "1e309",      "-1e309",     "1e-320", "nan",      "inf",        "-inf",
    "18446744073709551616",     "9223372036854775807",  "99999999999999999999999999999"};

bool is_number_char(std::uint8_t c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e'; }

}  // namespace

Mutator::Mutator(std::uint64_t seed, std::vector<std::string> dictionary, std::size_t max_length)
    : random_(seed), dictionary_(std::move(dictionary)), max_length_(max_length) {}

std::size_t Mutator::below(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_); }

Bytes Mutator::mutate(const Bytes& base, const std::vector<Bytes>& others) {
  Bytes data = base;
  const std::size_t count = std::size_t{1} << below(4);
  for (std::size_t i = 0; i < count; ++i) mutate_once(data, others);
  if (data.size() > max_length_) data.resize(max_length_);
  return data;
}

void Mutator::mutate_once(Bytes& data, const std::vector<Bytes>& others) {
  switch (below(data.empty() ? 3 : 11)) {
    case 0:
      return insert_random(data);
    case 1:
      return insert_token(data);
    case 2:
      return splice(data, others);
    case 3:
      return flip_bit(data);
    case 4:
      return set_byte(data);
    case 5:
      return erase_range(data);
    case 6:
      return duplicate_range(data);
    case 7:
      return repeat_range(data);
    case 8:
      return overwrite_token(data);
    case 9:
      return replace_number(data);
    default:
      return data.resize(below(data.size()));
  }
}

void Mutator::flip_bit(Bytes& data) { data[below(data.size())] ^= static_cast<std::uint8_t>(1u << below(8)); }

void Mutator::set_byte(Bytes& data) {
  const std::size_t at = below(data.size());
  data[at] = below(2) == 0 ? kInterestingBytes[below(kInterestingBytes.size())] : static_cast<std::uint8_t>(below(256));
}

void Mutator::insert_random(Bytes& data) {
  const std::size_t at = below(data.size() + 1);
  Bytes bytes(1 + below(8));
  for (auto& b : bytes) b = static_cast<std::uint8_t>(below(256));
  data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
}

void Mutator::erase_range(Bytes& data) {
  const std::size_t at = below(data.size());
  const std::size_t length = std::min(data.size() - at, 1 + below(16));
  data.erase(data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + length));
}

void Mutator::duplicate_range(Bytes& data) {
  const std::size_t from = below(data.size());
  const std::size_t length = std::min(data.size() - from, 1 + below(64));
  const Bytes chunk(data.begin() + static_cast<std::ptrdiff_t>(from), data.begin() + static_cast<std::ptrdiff_t>(from + length));
  const std::size_t to = below(data.size() + 1);
  data.insert(data.begin() + static_cast<std::ptrdiff_t>(to), chunk.begin(), chunk.end());
}

// Many copies of one range in a row: deep nesting, long lists, repeated elements.
void Mutator::repeat_range(Bytes& data) {
  const std::size_t from = below(data.size());
  const std::size_t length = std::min(data.size() - from, 1 + below(32));
  const Bytes chunk(data.begin() + static_cast<std::ptrdiff_t>(from), data.begin() + static_cast<std::ptrdiff_t>(from + length));
  const std::size_t copies = 2 + below(std::size_t{1} << (1 + below(10)));
  Bytes repeated;
  repeated.reserve(std::min(copies * chunk.size(), max_length_));
  for (std::size_t i = 0; i < copies && repeated.size() < max_length_; ++i) repeated.insert(repeated.end(), chunk.begin(), chunk.end());
  data.insert(data.begin() + static_cast<std::ptrdiff_t>(from), repeated.begin(), repeated.end());
}

void Mutator::splice(Bytes& data, const std::vector<Bytes>& others) {
  if (others.empty()) return insert_random(data);
  const Bytes& other = others[below(others.size())];
  if (other.empty()) return;
  const std::size_t keep = below(data.size() + 1);
  const std::size_t from = below(other.size());
  data.resize(keep);
  data.insert(data.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
}

void Mutator::insert_token(Bytes& data) {
  if (dictionary_.empty()) return insert_random(data);
  const std::string& token = dictionary_[below(dictionary_.size())];
  data.insert(data.begin() + static_cast<std::ptrdiff_t>(below(data.size() + 1)), token.begin(), token.end());
}

void Mutator::overwrite_token(Bytes& data) {
  if (dictionary_.empty()) return set_byte(data);
  const std::string& token = dictionary_[below(dictionary_.size())];
  const std::size_t at = below(data.size());
  const std::size_t length = std::min(data.size() - at, token.size());
  std::copy_n(token.begin(), length, data.begin() + static_cast<std::ptrdiff_t>(at));
  data.insert(data.begin() + static_cast<std::ptrdiff_t>(at + length), token.begin() + static_cast<std::ptrdiff_t>(length),
              token.end());
}

void Mutator::replace_number(Bytes& data) {
  // The first digit at or after a random place, widened to the whole number around it.
  const auto digit = std::find_if(data.begin() + static_cast<std::ptrdiff_t>(below(data.size())), data.end(),
                                  [](std::uint8_t c) { return c >= '0' && c <= '9'; });
  if (digit == data.end()) return set_byte(data);
  auto first = digit;
  while (first != data.begin() && is_number_char(*(first - 1))) --first;
  auto last = digit;
  while (last != data.end() && is_number_char(*last)) ++last;
  const std::string_view number = kInterestingNumbers[below(kInterestingNumbers.size())];
  const std::size_t at = static_cast<std::size_t>(first - data.begin());
  data.erase(first, last);
  data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), number.begin(), number.end());
}

}  // namespace tarven_fuzz::driver
