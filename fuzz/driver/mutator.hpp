#pragma once

// Deterministic mutations of an input: a stack of one to eight byte-level edits (bit
// flips, byte values, inserted, deleted, duplicated or repeated ranges, splices with
// another input, dictionary tokens, numbers in text replaced by edge values), each
// chosen by a seeded generator, so that a run with the same seed and corpus repeats.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tarven_fuzz::driver {

using Bytes = std::vector<std::uint8_t>;

class Mutator {
public:
  Mutator(std::uint64_t seed, std::vector<std::string> dictionary, std::size_t max_length);

  /// A mutant of `base`, at most `max_length` bytes; `others` gives the splice partners.
  Bytes mutate(const Bytes& base, const std::vector<Bytes>& others);

  /// A number below `bound` (> 0).
  std::size_t below(std::size_t bound);

private:
  void mutate_once(Bytes& data, const std::vector<Bytes>& others);
  void flip_bit(Bytes& data);
  void set_byte(Bytes& data);
  void insert_random(Bytes& data);
  void erase_range(Bytes& data);
  void duplicate_range(Bytes& data);
  void repeat_range(Bytes& data);
  void splice(Bytes& data, const std::vector<Bytes>& others);
  void insert_token(Bytes& data);
  void overwrite_token(Bytes& data);
  void replace_number(Bytes& data);

  std::mt19937_64 random_;
  std::vector<std::string> dictionary_;
  std::size_t max_length_;
};

}  // namespace tarven_fuzz::driver
