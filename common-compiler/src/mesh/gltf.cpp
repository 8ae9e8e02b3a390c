#include "readers.hpp"

#include "common_compiler/mesh/meshopt_transcode.hpp"
#include "glb_container.hpp"
#include "gltf_nodes.hpp"
#include "json_depth.hpp"
#include "json_numbers.hpp"
#include "mesh_compile_error.hpp"
#include "mesh_parse_error.hpp"
#include "read_regular_file.hpp"
#include "tarven_utils/stack_sized_call.hpp"

#include <fmt/format.h>
#include <tarven_utils/nesting_limit.hpp>
#include <tarven_utils/text_encoding.hpp>
#include <tarven_utils/text_lines.hpp>
#include <tiny_gltf.h>

#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

namespace common_compiler::mesh {

using tarven_utils::text::lone_cr_as_lf;
using tarven_utils::text::utf8_text;

namespace {

using error::LoadError;
using velkora_scene_descriptor::mesh::binary_mesh_deser::Vec3u;

using detail::parse_error;

using detail::compile_error;

// File access of the glTF reader: no path expansion (a URI is never handed to the shell's
// word expansion), only regular files, and only paths under the glTF file's own directory
// (the reader would otherwise also try the working directory).
struct FileAccess {
  std::string base_prefix;  // empty: any relative path (the file itself was given bare)
};

bool under_base(const std::string& path, const FileAccess& access) {
  return access.base_prefix.empty() || path.starts_with(access.base_prefix);
}

// Any file that is there exists: reading refuses one that is no regular file (a device,
// a folder, a FIFO) and says so, where "not found" would hide the cause.
bool file_exists(const std::string& path, void* user) {
  struct stat info {};
  return under_base(path, *static_cast<FileAccess*>(user)) && ::stat(path.c_str(), &info) == 0;
}

std::string expand_nothing(const std::string& path, void*) { return path; }

bool read_whole_file(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
  if (!under_base(path, *static_cast<FileAccess*>(user))) {
    if (err) *err = "outside the glTF file's directory";
    return false;
  }
  auto bytes = read_regular_file(path);
  if (!bytes) {
    if (err) *err = bytes.error().text;
    return false;
  }
  out->assign(bytes->begin(), bytes->end());
  return true;
}

bool write_nothing(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err = "writing is not supported";
  return false;
}

// Images are not decoded: meshes carry no pixels.
bool skip_image(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
  return true;
}

// The reader stops at the first failure while loading a buffer; these are its texts for it.
bool is_buffer_failure(const std::string& err) {
  for (const char* marker : {"File not found : ", "File read error : ", "File is empty : ", "File size mismatch : ",
                             "Failed to decode 'uri'", "Invalid binary data in `Buffer'", "Invalid `byteLength'",
                             "'uri' is missing from non binary glTF file buffer"})
    if (err.find(marker) != std::string::npos) return true;
  return false;
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The accessor's elements as raw bytes: `component_count` components of
// `component_size` bytes each, read through the view's stride with every range checked.
// None when the data cannot be read (bad indices, out of range, sparse, no view).
struct RawAccessor {
  int component_type = 0;
  bool normalized = false;
  std::size_t count = 0;
  std::size_t component_count = 0;
  std::vector<std::uint8_t> bytes;  // count × element size, tightly packed
};

/// The accessor's elements, or why they cannot be read.
std::expected<RawAccessor, std::string> read_accessor(const tinygltf::Model& model, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size())
    return std::unexpected(fmt::format("accessor {} does not exist ({} accessors)", index, model.accessors.size()));
  const tinygltf::Accessor& accessor = model.accessors[static_cast<std::size_t>(index)];
  if (accessor.sparse.isSparse) return std::unexpected(fmt::format("accessor {} is sparse, which is not read", index));
  const int component_size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType));
  const int component_count = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type));
  if (component_size <= 0 || component_count <= 0)
    return std::unexpected(fmt::format("accessor {} has an unknown component or element type", index));
  RawAccessor raw{accessor.componentType, accessor.normalized, accessor.count,
                  static_cast<std::size_t>(component_count), {}};
  const std::size_t element = static_cast<std::size_t>(component_size) * raw.component_count;
  if (raw.count > (std::size_t{1} << 40) / element)
    return std::unexpected(fmt::format("accessor {} declares {} elements, more than are read", index, raw.count));
  // An accessor without a view holds only zeros until sparse values replace some of them,
  // and sparse values are not read: it carries no data of its own. Making room for its
  // zeros would let a few bytes of text ask for gigabytes.
  if (accessor.bufferView < 0 || static_cast<std::size_t>(accessor.bufferView) >= model.bufferViews.size())
    return std::unexpected(fmt::format("accessor {} has no buffer view", index));
  const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(accessor.bufferView)];
  if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size())
    return std::unexpected(fmt::format("buffer view {} of accessor {} names no buffer", accessor.bufferView, index));
  const std::vector<unsigned char>& data = model.buffers[static_cast<std::size_t>(view.buffer)].data;
  const std::size_t stride = view.byteStride != 0 ? view.byteStride : element;
  if (stride < element)
    return std::unexpected(fmt::format("buffer view {} has a stride of {} bytes, less than the {} bytes of an "
                                       "element of accessor {}",
                                       accessor.bufferView, stride, element, index));
  if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset)
    return std::unexpected(fmt::format("buffer view {} ({} bytes at offset {}) is past the {} bytes of buffer {}",
                                       accessor.bufferView, view.byteLength, view.byteOffset, data.size(), view.buffer));
  if (raw.count == 0) return raw;
  // The last element ends at offset + stride·(count − 1) + element, inside the view: the
  // range is checked before any room is made, so a count the data cannot hold costs nothing.
  const auto past_view = [&] {
    return std::unexpected(fmt::format("accessor {} ({} elements of {} bytes, stride {}, at offset {}) is past the {} "
                                       "bytes of buffer view {}",
                                       index, raw.count, element, stride, accessor.byteOffset, view.byteLength,
                                       accessor.bufferView));
  };
  if (view.byteLength < element || raw.count - 1 > (view.byteLength - element) / stride) return past_view();
  const std::size_t span = (raw.count - 1) * stride + element;
  if (accessor.byteOffset > view.byteLength || span > view.byteLength - accessor.byteOffset) return past_view();
  raw.bytes.assign(raw.count * element, 0);
  const unsigned char* at = data.data() + view.byteOffset + accessor.byteOffset;
  for (std::size_t i = 0; i < raw.count; ++i) std::memcpy(raw.bytes.data() + i * element, at + i * stride, element);
  return raw;
}

/// As `read_accessor`, none when the elements cannot be read.
std::optional<RawAccessor> read_raw(const tinygltf::Model& model, int index) {
  auto raw = read_accessor(model, index);
  if (!raw) return std::nullopt;
  return std::move(*raw);
}

template <class T>
T component(const RawAccessor& raw, std::size_t i) {
  T value;
  std::memcpy(&value, raw.bytes.data() + i * sizeof(T), sizeof(T));
  return value;
}

// Float components, normalised unsigned byte and short converted to 0..1; none for any
// other component type or a different component count.
std::optional<std::vector<float>> floats(const std::optional<RawAccessor>& raw, std::size_t components) {
  if (!raw || raw->component_count != components) return std::nullopt;
  const std::size_t n = raw->count * components;
  std::vector<float> out(n);
  if (raw->component_type == TINYGLTF_COMPONENT_TYPE_FLOAT) {
    for (std::size_t i = 0; i < n; ++i) out[i] = component<float>(*raw, i);
  } else if (raw->normalized && raw->component_type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(raw->bytes[i]) / 255.0f;
  } else if (raw->normalized && raw->component_type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(component<std::uint16_t>(*raw, i)) / 65535.0f;
  } else {
    return std::nullopt;
  }
  return out;
}

std::vector<Eigen::Vector3f> vec3s(const std::vector<float>& flat) {
  std::vector<Eigen::Vector3f> out;
  out.reserve(flat.size() / 3);
  for (std::size_t i = 0; i + 3 <= flat.size(); i += 3) out.emplace_back(flat[i], flat[i + 1], flat[i + 2]);
  return out;
}

struct Where {
  const std::string& file;
  std::size_t mesh;
  std::size_t primitive;
};

std::expected<MeshData, LoadError> primitive_mesh(const tinygltf::Model& model, const tinygltf::Primitive& primitive,
                                                  const Where& at) {
  auto attribute = [&](const char* name) {
    auto it = primitive.attributes.find(name);
    return it == primitive.attributes.end() ? std::optional<RawAccessor>() : read_raw(model, it->second);
  };
  MeshData mesh;
  // The cause follows the reader's text: the accessor that cannot be read, or its type.
  const auto missing = [&](std::string_view what, std::string_view cause) {
    return compile_error(fmt::format("missing {} at file {} mesh {} primitive {}{}{}", what, at.file, at.mesh,
                                     at.primitive, cause.empty() ? "" : ": ", cause));
  };
  const auto position_slot = primitive.attributes.find("POSITION");
  if (position_slot == primitive.attributes.end()) return missing("positions", "");
  const auto position = read_accessor(model, position_slot->second);
  if (!position) return missing("positions", position.error());
  if (position->component_type != TINYGLTF_COMPONENT_TYPE_FLOAT || position->component_count != 3)
    return missing("positions", "POSITION is not three floats per vertex");
  mesh.vertices = vec3s(*floats(*position, 3));
  const std::size_t vertex_count = mesh.vertices.size();

  if (primitive.indices < 0) return missing("indices", "the primitive has no index accessor");
  const auto indices = read_accessor(model, primitive.indices);
  if (!indices) return missing("indices", indices.error());
  if (indices->component_count != 1) return missing("indices", "the index accessor is not one integer per element");
  std::vector<std::uint32_t> flat(indices->count);
  switch (indices->component_type) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      for (std::size_t i = 0; i < flat.size(); ++i) flat[i] = indices->bytes[i];
      break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      for (std::size_t i = 0; i < flat.size(); ++i) flat[i] = component<std::uint16_t>(*indices, i);
      break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
      for (std::size_t i = 0; i < flat.size(); ++i) flat[i] = component<std::uint32_t>(*indices, i);
      break;
    default:
      return compile_error(fmt::format("index component type {} is not an unsigned integer at file {} mesh {} primitive {}",
                                       indices->component_type, at.file, at.mesh, at.primitive));
  }
  if (flat.size() % 3 != 0)
    return compile_error(fmt::format("index count {} is not a multiple of 3 at file {} mesh {} primitive {}",
                                     flat.size(), at.file, at.mesh, at.primitive));
  std::vector<Vec3u> triangles;
  triangles.reserve(flat.size() / 3);
  for (std::size_t i = 0; i < flat.size(); i += 3) {
    for (std::size_t k = 0; k < 3; ++k)
      if (flat[i + k] >= vertex_count)
        return compile_error(fmt::format("index {} out of range of {} vertices at file {} mesh {} primitive {}",
                                         flat[i + k], vertex_count, at.file, at.mesh, at.primitive));
    triangles.emplace_back(flat[i], flat[i + 1], flat[i + 2]);
  }
  mesh.triangles = std::move(triangles);

  // Optional attributes: unreadable data leaves them out; a readable list must have one
  // entry per vertex.
  auto per_vertex = [&](const char* name, std::size_t count) -> std::expected<void, LoadError> {
    if (count == vertex_count) return {};
    return compile_error(fmt::format("{} has {} entries for {} vertices at file {} mesh {} primitive {}", name, count,
                                     vertex_count, at.file, at.mesh, at.primitive));
  };
  const auto texcoord_raw = attribute("TEXCOORD_0");
  if (texcoord_raw && texcoord_raw->component_count == 2) {
    auto texcoord = floats(texcoord_raw, 2);
    if (!texcoord)
      return compile_error(fmt::format("TEXCOORD_0 component type {} is not float or normalised unsigned byte or "
                                       "short at file {} mesh {} primitive {}",
                                       texcoord_raw->component_type, at.file, at.mesh, at.primitive));
    if (auto r = per_vertex("TEXCOORD_0", texcoord_raw->count); !r) return std::unexpected(r.error());
    std::vector<Eigen::Vector2f> uv;
    uv.reserve(texcoord_raw->count);
    for (std::size_t i = 0; i + 2 <= texcoord->size(); i += 2) uv.emplace_back((*texcoord)[i], (*texcoord)[i + 1]);
    mesh.texcoord = std::move(uv);
  }
  const auto normal_raw = attribute("NORMAL");
  if (auto normal = floats(normal_raw, 3); normal && normal_raw->component_type == TINYGLTF_COMPONENT_TYPE_FLOAT) {
    if (auto r = per_vertex("NORMAL", normal_raw->count); !r) return std::unexpected(r.error());
    mesh.normal = vec3s(*normal);
  }
  return mesh;
}

}  // namespace

namespace {

std::expected<InFileMeshSet, LoadError> read_gltf_document(std::string_view bytes, const std::filesystem::path& path,
                                                           const std::string& file_text) {
  auto transcoded = transcode_if_compressed(bytes, file_text);
  if (!transcoded) return std::unexpected(std::move(transcoded.error()));
  if (*transcoded) bytes = **transcoded;

  // The reader takes 32-bit sizes.
  if (bytes.size() > std::numeric_limits<unsigned int>::max())
    return parse_error(fmt::format("invalid content: <file of {} bytes is too large> at file {}", bytes.size(), file_text));
  const std::string base_dir = path.parent_path().string();
  FileAccess access{base_dir.empty() ? std::string() : base_dir.ends_with('/') ? base_dir : base_dir + "/"};
  tinygltf::TinyGLTF reader;
  reader.SetImageLoader(&skip_image, nullptr);
  reader.SetFsCallbacks({&file_exists, &expand_nothing, &read_whole_file, &write_nothing, &access});
  tinygltf::Model model;
  std::string err;
  std::string warn;
  bool loaded = false;
  if (bytes.starts_with("glTF")) {
    // The meshopt probe has split the container already (failing on inconsistent chunk
    // lengths), so the reader only sees well-formed ones.
    loaded = reader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                         static_cast<unsigned int>(bytes.size()), base_dir);
  } else {
    loaded = reader.LoadASCIIFromString(&model, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()),
                                        base_dir);
  }
  if (!loaded) {
    const char* what = is_buffer_failure(err) ? "can't import buffer" : "invalid content";
    return parse_error(fmt::format("{}: <{}> at file {}", what, detail::library_message(trimmed(err)), file_text));
  }
  if (auto nodes = check_node_trees(model); !nodes)
    return parse_error(fmt::format("invalid content: <{}> at file {}", nodes.error(), file_text));

  InFileMeshSet set;
  set.name = file_text;
  for (std::size_t m = 0; m < model.meshes.size(); ++m) {
    const auto& primitives = model.meshes[m].primitives;
    for (std::size_t p = 0; p < primitives.size(); ++p) {
      if (primitives[p].mode != -1 && primitives[p].mode != TINYGLTF_MODE_TRIANGLES) continue;
      auto mesh = primitive_mesh(model, primitives[p], Where{file_text, m, p});
      if (!mesh) return std::unexpected(std::move(mesh.error()));
      set.meshes.emplace_back(fmt::format("{}/{}", m, p), InFileMesh{std::move(*mesh), std::nullopt});
    }
  }
  return set;
}

// tinygltf turns the JSON values of `extras` and `extensions` into its own by recursion,
// 580 bytes of stack per level of nesting (tinygltf 2.7.0, measured with 1,000 to 8,000
// levels), and the meshopt rewrite serialises the document by recursion too (115 bytes per
// level in nlohmann-json 3.11.2, whose parser and destructor do not recurse). The document
// is read with 2 KiB of stack per level of its nesting, room for either with a sanitizer's
// larger frames.
constexpr std::size_t kReaderStackPerLevel = 2048;

}  // namespace

std::expected<InFileMeshSet, LoadError> read_gltf_set(std::string_view bytes, const std::filesystem::path& path,
                                                      const std::string& file_text) {
  std::string_view json = bytes;
  if (bytes.starts_with("glTF")) {
    // A container that does not split is the meshopt probe's to report.
    auto chunks = split_glb(bytes);
    json = chunks ? chunks->json : std::string_view();
  }
  // The reader counts lines by LF only; outside strings a CR is white space like a LF, and
  // inside them both are refused.
  std::string with_lf;
  if (!bytes.starts_with("glTF")) {
    const auto text = utf8_text(json);
    if (!text) return parse_error(fmt::format("invalid content: <{}> at file {}", text.error(), file_text));
    if (bytes.find('\r') != std::string_view::npos) bytes = json = with_lf = lone_cr_as_lf(bytes);
  }
  const auto depth = json_depth(json);
  if (!depth)
    return parse_error(fmt::format("invalid content: <line {}: {}> at file {}", depth.error().line,
                                   tarven_utils::nesting_too_deep_message(), file_text));
  if (auto numbers = check_gltf_numbers(json); !numbers)
    return parse_error(fmt::format("invalid content: <line {}: {}> at file {}", numbers.error().line,
                                   numbers.error().message, file_text));
  std::optional<std::expected<InFileMeshSet, LoadError>> set;
  auto ran = tarven_utils::run_with_stack(tarven_utils::stack_for_depth(*depth, kReaderStackPerLevel),
                            [&] { set = read_gltf_document(bytes, path, file_text); });
  if (!ran) return parse_error(fmt::format("invalid content: <{}> at file {}", ran.error(), file_text));
  return std::move(*set);
}

}  // namespace common_compiler::mesh
