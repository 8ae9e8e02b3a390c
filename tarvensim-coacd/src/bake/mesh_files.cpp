/*
 * Turns one source path into a list of named meshes, choosing the reader by the lowered extension.
 * OBJ bytes are loaded whole and parsed from memory, so a system error and a parse error get
 * different texts, while the STL reader takes the path itself. The first failure ends the file; a
 * partial list is never returned.
 */
#include "tarvensim_coacd/bake/mesh_files.hpp"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <unordered_set>

#include <fmt/format.h>

#include "common_compiler/mesh/obj.hpp"
#include "common_compiler/mesh/stl.hpp"
#include "common_compiler/mesh/unique_in_file_path.hpp"
#include "tarvensim_coacd/bake/output.hpp"

namespace tarvensim_coacd::bake {
namespace {

using velkora_scene_descriptor::mesh::MeshData;

/// The whole file, or the system's error text.
std::expected<std::string, std::string> read_whole_file(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::unexpected(std::generic_category().message(errno));
  std::string bytes;
  char buffer[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  // fread returns 0 both at the end of the file and on an error, so only ferror tells a short read
  // from a complete one.
  const bool failed = std::ferror(file) != 0;
  // Saved before fclose, which may change errno itself.
  const int error = errno;
  std::fclose(file);
  if (failed) return std::unexpected(std::generic_category().message(error));
  return bytes;
}

std::expected<std::vector<MeshData>, std::string> read_obj_meshes(const std::filesystem::path& path) {
  const auto bytes = read_whole_file(path);
  if (!bytes) return std::unexpected(fmt::format("failed to read {}: {}", path_text(path), bytes.error()));
  const auto models = common_compiler::mesh::read_obj_models(*bytes);
  if (!models) return std::unexpected(fmt::format("failed to parse OBJ: {}", models.error().message()));
  // A file that parses but holds no model counts as a failure, so success means at least one mesh.
  if (models->empty()) {
    return std::unexpected(fmt::format("failed to parse OBJ: Empty OBJ file:{}", path_text(path)));
  }
  // Gathered over the whole file before the first name is given out, so the naming call for model
  // 0 already sees the name of the last model.
  std::unordered_set<std::string> reserved;
  for (const auto& model : *models) {
    if (!model.name.empty()) reserved.insert(model.name);
  }
  std::unordered_set<std::string> used;
  std::vector<MeshData> meshes;
  meshes.reserve(models->size());
  for (std::size_t index = 0; index < models->size(); ++index) {
    const auto& model = (*models)[index];
    meshes.push_back(common_compiler::mesh::obj_model_to_mesh(
        model, common_compiler::mesh::unique_in_file_path(model.name, "model", index, used, reserved)));
  }
  return meshes;
}

}  // namespace

std::expected<std::vector<MeshData>, std::string> read_source_meshes(const std::filesystem::path& path) {
  const std::optional<std::string> extension = lowered_extension(path);
  if (!extension) return std::unexpected(std::string("mesh file has no extension"));
  if (*extension == "obj") return read_obj_meshes(path);
  if (*extension == "stl") {
    auto mesh = common_compiler::mesh::read_stl_file(path);
    if (!mesh) return std::unexpected(fmt::format("failed to read STL: {}", mesh.error().message()));
    // Replaces the name set by the reader; "parts/Arm.STL" gives "Arm", with its case kept.
    mesh->name = usable_stem(path).value_or("mesh");
    return std::vector<MeshData>{std::move(*mesh)};
  }
  return std::unexpected(fmt::format("unsupported mesh format '.{}' (only .obj/.stl)", *extension));
}

}  // namespace tarvensim_coacd::bake
