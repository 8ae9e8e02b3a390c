// glTF and GLB files, meshopt-compressed buffers included, read into a mesh set, then into
// render meshes with their materials. A main file starting with the GLB magic "glTF" is a
// GLB, any other a glTF; the input's other files are written out next to it, where the
// reader opens external buffers.

#include <utility>

#include <common_compiler/mesh/mesh_loader.hpp>

#include "tarven_fuzz/entry.hpp"
#include "tarven_fuzz/file_set.hpp"
#include "tarven_fuzz/outcome.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view head(reinterpret_cast<const char*>(data), size < 4 ? size : 4);
  const tarven_fuzz::FileSet set = tarven_fuzz::make_file_set({data, size}, head == "glTF" ? "mesh.glb" : "mesh.gltf");
  set.write_files();
  auto meshes = common_compiler::mesh::TarvenMeshLoader::read_buf(set.main, set.main_path);
  if (!meshes) {
    tarven_fuzz::note_outcome(meshes.error().message());
    return 0;
  }
  tarven_fuzz::note_outcome_of(std::move(*meshes).into_render_meshes());
  return 0;
}
