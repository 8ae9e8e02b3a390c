/*
 * Turns the importer's request and reply into bytes and back, for the two processes that exchange
 * them. Writer appends values one after another and Reader takes them off the front in the same
 * order; the bytes carry no field names or type tags, so each encode function and its decode
 * function must list the same fields in the same sequence. A decoder gives a result when the bytes
 * are consumed exactly, and none when they run short or some are left over.
 */
#include "collada_scene.hpp"

#include <cstring>
#include <type_traits>

namespace common_compiler::mesh {

namespace {

// Values in the machine's own layout (both ends are built together for one machine):
// trivially copyable values as their bytes, texts and lists after their 64-bit length,
// optionals after a presence byte.
class Writer {
public:
  // An optional<float> is trivially copyable too, but the optional overload below is more
  // specialised and wins, so it gets its presence byte instead of a raw copy.
  template <class T>
    requires std::is_trivially_copyable_v<T>
  void put(const T& value) {
    out_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void put(const std::string& text) {
    put(std::uint64_t{text.size()});
    out_ += text;
  }
  template <class T>
  void put(const std::vector<T>& values) {
    put(std::uint64_t{values.size()});
    // The length counts elements, not bytes. Elements are copied raw, so T must be trivially
    // copyable, as the float and index lists here are.
    if (!values.empty()) out_.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
  }
  template <class T>
  void put(const std::optional<T>& value) {
    // An empty optional<float> takes 1 byte, a filled one 1 + 4.
    put(static_cast<std::uint8_t>(value.has_value()));
    if (value) put(*value);
  }
  std::string take() && { return std::move(out_); }

private:
  std::string out_;
};

// Mirrors Writer overload by overload. It views the bytes without owning them, so they must
// outlive it, while the values it gives are copies. After a false, part of a value may already be
// consumed, so the decoders give up at the first one.
class Reader {
public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  template <class T>
    requires std::is_trivially_copyable_v<T>
  bool get(T& value) {
    if (rest_.size() < sizeof value) return false;
    std::memcpy(&value, rest_.data(), sizeof value);
    rest_.remove_prefix(sizeof value);
    return true;
  }
  bool get(std::string& text) {
    std::uint64_t size = 0;
    if (!get(size) || size > rest_.size()) return false;
    text.assign(rest_.substr(0, size));
    rest_.remove_prefix(size);
    return true;
  }
  template <class T>
  bool get(std::vector<T>& values) {
    std::uint64_t size = 0;
    // Dividing avoids the overflow that size * sizeof(T) could have, and the test comes before
    // resize so that a corrupt length cannot cause a huge allocation. With 10 bytes left and
    // 4-byte elements, 2 pass and 3 are refused.
    if (!get(size) || size > rest_.size() / sizeof(T)) return false;
    values.resize(size);
    // An empty vector may have no storage, which memcpy must not be given.
    if (size > 0) std::memcpy(values.data(), rest_.data(), size * sizeof(T));
    rest_.remove_prefix(size * sizeof(T));
    return true;
  }
  template <class T>
  bool get(std::optional<T>& value) {
    std::uint8_t present = 0;
    // Writer emits 0 or 1, so another value means the bytes are not its output.
    if (!get(present) || present > 1) return false;
    if (present == 0) {
      value.reset();
      return true;
    }
    return get(value.emplace());
  }
  bool at_end() const { return rest_.empty(); }

private:
  std::string_view rest_;
};

}  // namespace

std::string encode_collada_scene(const ColladaScene& scene) {
  Writer out;
  out.put(std::uint64_t{scene.meshes.size()});
  for (const ColladaMesh& mesh : scene.meshes) {
    // This order is the format: a field added or moved here needs the same change in
    // decode_collada_scene.
    out.put(mesh.instance);
    out.put(mesh.name);
    out.put(mesh.material_name);
    out.put(mesh.diffuse);
    out.put(mesh.reflectivity);
    out.put(mesh.diffuse_texture);
    out.put(mesh.positions);
    out.put(mesh.triangles);
    out.put(mesh.texcoord);
    out.put(mesh.normals);
  }
  return std::move(out).take();
}

std::optional<ColladaScene> decode_collada_scene(std::string_view bytes) {
  Reader in(bytes);
  std::uint64_t count = 0;
  if (!in.get(count)) return std::nullopt;
  ColladaScene scene;
  // The count is not used to reserve room: meshes are added one by one, and an overstated count
  // ends at the first read that runs short.
  for (std::uint64_t i = 0; i < count; ++i) {
    ColladaMesh& mesh = scene.meshes.emplace_back();
    if (!(in.get(mesh.instance) && in.get(mesh.name) && in.get(mesh.material_name) && in.get(mesh.diffuse) &&
          in.get(mesh.reflectivity) && in.get(mesh.diffuse_texture) && in.get(mesh.positions) &&
          in.get(mesh.triangles) && in.get(mesh.texcoord) && in.get(mesh.normals)))
      return std::nullopt;
  }
  if (!in.at_end()) return std::nullopt;
  return scene;
}

std::string encode_collada_request(const ColladaRequest& request) {
  Writer out;
  out.put(request.depth);
  out.put(request.quoted);
  out.put(request.text);
  return std::move(out).take();
}

std::optional<ColladaRequest> decode_collada_request(std::string_view bytes) {
  Reader in(bytes);
  ColladaRequest request;
  // Fields are read in encode_collada_request's order, which differs from their order in the
  // struct.
  if (!(in.get(request.depth) && in.get(request.quoted) && in.get(request.text) && in.at_end())) return std::nullopt;
  return request;
}

namespace {

// The first byte of a reply.
constexpr char kScene = 'S';
constexpr char kMessage = 'M';

}  // namespace

std::string encode_collada_reply(const ColladaReply& reply) {
  return reply ? kScene + encode_collada_scene(*reply) : kMessage + reply.error();
}

// The outer optional tells whether the bytes could be read, the inner expected whether the
// importer accepted the document. Empty input matches neither first byte and gives none; a lone
// 'M' is a refusal with an empty message.
std::optional<ColladaReply> decode_collada_reply(std::string_view bytes) {
  if (bytes.starts_with(kMessage)) return std::unexpected(std::string(bytes.substr(1)));
  if (!bytes.starts_with(kScene)) return std::nullopt;
  auto scene = decode_collada_scene(bytes.substr(1));
  if (!scene) return std::nullopt;
  return std::move(*scene);
}

}  // namespace common_compiler::mesh
