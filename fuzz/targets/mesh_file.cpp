// One mesh file of the extension TARVEN_FUZZ_MESH_EXTENSION (stl, obj, dae) read into a
// mesh set, then into render meshes with their materials.

#include <string_view>
#include <utility>

#include <common_compiler/mesh/mesh_loader.hpp>

#include "tarven_fuzz/entry.hpp"
#include "tarven_fuzz/file_set.hpp"
#include "tarven_fuzz/outcome.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path path = tarven_fuzz::scratch_root() / ("mesh." TARVEN_FUZZ_MESH_EXTENSION);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto set = common_compiler::mesh::TarvenMeshLoader::read_buf(bytes, path);
  if (!set) {
    tarven_fuzz::note_outcome(set.error().message());
    return 0;
  }
  tarven_fuzz::note_outcome_of(std::move(*set).into_render_meshes());
  return 0;
}
