#pragma once

// A small crate file written byte by byte from the published USDC file format
// documentation, independent of our reader and of the test crate writer.

#include <cstdint>
#include <string>

namespace usd::testing {

struct HandCrate {
  std::string bytes;
  /// Where some parts start, for tests that damage them.
  std::uint64_t tokens_section = 0;
  std::uint64_t strings_section = 0;
  std::uint64_t paths_section = 0;
  std::uint64_t int_array = 0;
};

/// `prim_jump` is the path jump of /P (9 in a sound file).
HandCrate hand_written_crate(std::int32_t prim_jump = 9);

/// The dump of the layer that `hand_written_crate` holds.
std::string hand_written_crate_dump();

}  // namespace usd::testing
