// Height-field files: a PNG height map when the bytes start with the PNG signature, else
// a binary height-field file, converted to the height field of a scene. PNG inputs are
// mutated with their framing kept whole (png_mutator.hpp), so that they reach the decoder.

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include <tarvensim/loader/hfield.hpp>

#include "tarven_fuzz/entry.hpp"
#include "tarven_fuzz/file_set.hpp"
#include "tarven_fuzz/outcome.hpp"
#include "png_mutator.hpp"

namespace {

namespace vsd = velkora_scene_descriptor;

bool starts_with_png_signature(const std::uint8_t* data, std::size_t size) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

// The PNG header's image kind in words (the driver collapses numbers in outcomes), so
// that an image of a kind not decoded before is kept as a starting point.
std::string png_kind(const std::uint8_t* data, std::size_t size) {
  if (size < 29) return " (png without header)";
  static const char* const kColours[] = {"grey", "colour 1", "rgb", "palette", "grey-alpha", "colour 5", "rgba"};
  static const char* const kDepths[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight"};
  const std::uint8_t colour = data[25];
  const std::uint8_t depth = data[24];
  std::string kind = " (png ";
  kind += colour < 7 ? kColours[colour] : "other colour";
  kind += " ";
  kind += depth <= 8 ? kDepths[depth] : depth == 16 ? "sixteen" : "other";
  kind += data[28] == 0 ? " bits)" : " bits, interlaced)";
  return kind;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& root = tarven_fuzz::scratch_root();
  const std::string name = starts_with_png_signature(data, size) ? "terrain.png" : "terrain.hfield";
  vsd::hfield::HFieldSource source;
  source.size = {4.0f, 3.0f};
  source.height_scale = 0.5f;
  source.source_type = vsd::hfield::HFieldPath{name, std::nullopt};
  tarvensim::loader::ByteMap bytes;
  bytes[root / name] = std::string(reinterpret_cast<const char*>(data), size);
  tarvensim::loader::hfield::HFieldSetLoader loader{root, {{"terrain", std::move(source)}}};
  const auto result = std::move(loader).load_from_bufs(bytes);
  std::string outcome = result ? "ok" : result.error().message();
  if (starts_with_png_signature(data, size)) outcome += png_kind(data, size);
  tarven_fuzz::note_outcome(outcome);
  return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
  using tarven_fuzz::png::Bytes;
  std::mt19937 random(seed);
  const auto generic = [](const Bytes& input, std::size_t max) {
    Bytes room = input;
    room.resize(std::max(input.size(), max));
    room.resize(LLVMFuzzerMutate(room.data(), input.size(), max));
    return room;
  };
  const Bytes mutant = tarven_fuzz::png::mutate(Bytes(data, data + size), max_size, random, generic);
  std::copy(mutant.begin(), mutant.end(), data);
  return mutant.size();
}
