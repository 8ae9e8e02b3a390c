/*
 * Picks a mesh reader from the file name's extension alone and returns what it reads as a named
 * set. STL and OBJ bytes are handled here, including adding the file to their readers' messages,
 * while DAE and glTF go to readers that receive the path and its text as well. An unknown
 * extension fails before the bytes are looked at.
 */
#include "common_compiler/mesh/mesh_loader.hpp"

#include "common_compiler/mesh/obj.hpp"
#include "common_compiler/mesh/stl.hpp"
#include "common_compiler/mesh/unique_in_file_path.hpp"
#include "readers.hpp"

#include <tarven_utils/text.hpp>
#include <tarven_utils/utf8.hpp>

#include <fmt/format.h>

#include <unordered_set>

namespace common_compiler::mesh {

namespace {

using error::LoadError;

enum class Format { Stl, Obj, Dae, Gltf };

// The extension after the last dot of the final component, in all lower or all upper case.
// A name whose only dot leads it (".obj") has no extension.
std::optional<Format> format_of(const std::filesystem::path& path) {
  const std::string file_name = path.filename().string();
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  // "part.v2.STL" gives "STL" and is accepted; "part.Stl" matches neither spelling and yields no
  // format.
  const std::string_view extension = std::string_view(file_name).substr(dot + 1);
  if (extension == "stl" || extension == "STL") return Format::Stl;
  if (extension == "obj" || extension == "OBJ") return Format::Obj;
  if (extension == "dae" || extension == "DAE") return Format::Dae;
  if (extension == "glb" || extension == "GLB" || extension == "gltf" || extension == "GLTF") return Format::Gltf;
  return std::nullopt;
}

/// The OBJ and STL readers' messages name no file: " in {format} file \"{}\"" is added.
LoadError in_file(const LoadError& error, std::string_view format, const std::string& file_text) {
  return LoadError{
      LoadError::Parse{fmt::format("{} in {} file {}", error.message(), format, tarven_utils::text::debug(file_text))}};
}

std::expected<InFileMeshSet, LoadError> read_obj_set(std::string_view bytes, const std::string& file_text) {
  auto models = read_obj_models(bytes);
  if (!models) return std::unexpected(in_file(models.error(), "OBJ", file_text));
  // The UTF-8 test runs only when no model was found, so a file with stray bytes that still yields
  // models is not refused here.
  if (models->empty()) {
    // Bytes that are no text read as lines of unknown statements, and so as no faces.
    if (!tarven_utils::text::is_valid_utf8(bytes)) {
      return std::unexpected(LoadError{LoadError::Parse{fmt::format(
          "Empty OBJ file:{}: the file is not text (it is not valid UTF-8), so no faces could be read", file_text)}});
    }
    return std::unexpected(LoadError{LoadError::Parse{fmt::format("Empty OBJ file:{}", file_text)}});
  }
  // The names present in the file are gathered before the naming loop, so the call for an early
  // unnamed model already receives names that appear later.
  std::unordered_set<std::string> reserved;
  for (const ObjModel& model : *models)
    if (!model.name.empty()) reserved.insert(model.name);
  std::unordered_set<std::string> used;
  InFileMeshSet set;
  set.name = file_text;
  for (std::size_t i = 0; i < models->size(); ++i) {
    const ObjModel& model = (*models)[i];
    // The index `i` and the set `used` carry over from model to model. The mesh is built with the
    // resulting name, which is then moved into the set as its key.
    std::string name = unique_in_file_path(model.name, "model", i, used, reserved);
    MeshData mesh = obj_model_to_mesh(model, name);
    set.meshes.emplace_back(std::move(name), InFileMesh{std::move(mesh), std::nullopt});
  }
  return set;
}

}  // namespace

std::expected<InFileMeshSet, LoadError> TarvenMeshLoader::read_buf(std::string_view bytes,
                                                                   const std::filesystem::path& path) {
  const std::string file_text = tarven_utils::text::utf8_lossy(path.native());
  const auto format = format_of(path);
  if (!format) return std::unexpected(LoadError{LoadError::InvalidExtension{path}});
  switch (*format) {
    case Format::Stl: {
      auto mesh = read_stl_buf(bytes);
      if (!mesh) return std::unexpected(in_file(std::move(mesh.error()), "STL", file_text));
      // Here the set is named after the mesh, not after the file as in read_obj_set.
      return InFileMeshSet::from_raw_mesh(std::move(*mesh));
    }
    case Format::Obj:
      return read_obj_set(bytes, file_text);
    case Format::Dae:
      return read_dae_set(bytes, path, file_text);
    case Format::Gltf:
      return read_gltf_set(bytes, path, file_text);
  }
  // Each enumerator returns above; this return keeps control from running off the end of the
  // function.
  return std::unexpected(LoadError{LoadError::InvalidExtension{path}});
}

}  // namespace common_compiler::mesh
