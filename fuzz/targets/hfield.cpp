// Height-field files: a PNG height map when the bytes start with the PNG signature, else
// a binary height-field file, converted to the height field of a scene.

#include <cstring>
#include <string>
#include <utility>

#include <tarvensim/loader/hfield.hpp>

#include "tarven_fuzz/entry.hpp"
#include "tarven_fuzz/file_set.hpp"
#include "tarven_fuzz/outcome.hpp"

namespace {

namespace vsd = velkora_scene_descriptor;

bool starts_with_png_signature(const std::uint8_t* data, std::size_t size) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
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
  tarven_fuzz::note_outcome_of(std::move(loader).load_from_bufs(bytes));
  return 0;
}
