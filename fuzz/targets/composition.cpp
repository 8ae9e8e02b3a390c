// Composition files, JSON or MessagePack, with their includes (scene descriptors, MJCF,
// URDF) served from the input's files. A main file that starts like a MessagePack map is
// read as MessagePack, any other as JSON.

#include <span>

#include <vsd_loader/vsd_loader.hpp>

#include "tarven_fuzz/entry.hpp"
#include "tarven_fuzz/file_set.hpp"
#include "tarven_fuzz/outcome.hpp"

namespace {

bool starts_like_msgpack_map(std::string_view bytes) {
  if (bytes.empty()) return false;
  const auto marker = static_cast<std::uint8_t>(bytes.front());
  return (marker & 0xf0) == 0x80 || marker == 0xde || marker == 0xdf;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tarven_fuzz::FileSet set = tarven_fuzz::make_file_set({data, size}, "scene.vsdx.json");
  const auto files = set.loader();
  if (starts_like_msgpack_map(set.main)) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(set.main.data()), set.main.size());
    tarven_fuzz::note_outcome_of(vsd_loader::from_msgpack_buf_async(bytes, set.main_path, files));
  } else {
    tarven_fuzz::note_outcome_of(vsd_loader::from_buf_async(set.main, set.main_path, files));
  }
  return 0;
}
