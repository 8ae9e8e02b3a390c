// PNG mutants stay whole PNGs (chunk framing, CRCs, a zlib stream of image data) while
// their header, palette and image data vary; other bytes go to the generic edits.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <zlib.h>

#include "png_mutator.hpp"

namespace {

using tarven_fuzz::png::Bytes;

void append_be32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void append_chunk(Bytes& out, const std::string& type, const Bytes& data) {
  append_be32(out, static_cast<std::uint32_t>(data.size()));
  Bytes typed(type.begin(), type.end());
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  append_be32(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// A 2 x 2 8-bit grey image.
Bytes small_png() {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  append_chunk(out, "IHDR", {0, 0, 0, 2, 0, 0, 0, 2, 8, 0, 0, 0, 0});
  const Bytes raw = {0, 10, 20, 0, 30, 40};
  uLongf size = compressBound(raw.size());
  Bytes deflated(size);
  compress(deflated.data(), &size, raw.data(), raw.size());
  deflated.resize(size);
  append_chunk(out, "IDAT", deflated);
  append_chunk(out, "IEND", {});
  return out;
}

// Every chunk's CRC in place.
bool crcs_hold(const Bytes& png) {
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 | std::size_t{png[at + 2]} << 8 | png[at + 3];
    const std::size_t end = at + 8 + length;
    const std::uint32_t expected = static_cast<std::uint32_t>(crc32(0, png.data() + at + 4, static_cast<uInt>(4 + length)));
    const std::uint32_t stored = std::uint32_t{png[end]} << 24 | std::uint32_t{png[end + 1]} << 16 | std::uint32_t{png[end + 2]} << 8 | png[end + 3];
    if (expected != stored) return false;
    at = end + 4;
  }
  return true;
}

TEST(PngMutator, MutantsAreWholePngsOfVaryingKinds) {
  std::mt19937 random(7);
  std::size_t generic_calls = 0;
  const auto identity = [&](const Bytes& input, std::size_t) {
    ++generic_calls;
    return input;
  };
  std::set<std::pair<int, int>> depth_and_color;
  std::set<std::string> types;
  const Bytes seed = small_png();
  for (int i = 0; i < 3000; ++i) {
    const Bytes mutant = tarven_fuzz::png::mutate(seed, 1 << 20, random, identity);
    const auto chunks = tarven_fuzz::png::chunks_of(mutant);
    ASSERT_TRUE(chunks) << i;
    ASSERT_TRUE(crcs_hold(mutant)) << i;
    ASSERT_EQ(chunks->front().first, "IHDR");
    for (const auto& [type, data] : *chunks) types.insert(type);
    depth_and_color.emplace(chunks->front().second[8], chunks->front().second[9]);
  }
  EXPECT_EQ(types, (std::set<std::string>{"IDAT", "IEND", "IHDR", "PLTE", "tRNS"}));
  // Every legal bit depth and colour type is reached, with some illegal ones.
  for (int depth : {1, 2, 4, 8, 16}) EXPECT_TRUE(depth_and_color.contains({depth, 0})) << depth;
  for (int color : {2, 3, 4, 6}) EXPECT_TRUE(depth_and_color.contains({8, color})) << color;
  EXPECT_TRUE(depth_and_color.contains({3, 0}) && depth_and_color.contains({8, 7}));
  EXPECT_GT(generic_calls, 0u);
}

TEST(PngMutator, OtherBytesGoToTheGenericEdits) {
  std::mt19937 random(1);
  const Bytes binary = {1, 2, 3, 4};
  const auto marked = [](const Bytes&, std::size_t) { return Bytes{42}; };
  EXPECT_EQ(tarven_fuzz::png::mutate(binary, 100, random, marked), Bytes{42});
  Bytes cut = small_png();
  cut.pop_back();
  EXPECT_EQ(tarven_fuzz::png::mutate(cut, 100, random, marked), Bytes{42});
}

}  // namespace
