/*
 * Rewrites a glTF or GLB that lists the compression extension as a plain GLB with a single buffer.
 * transcode_if_compressed drives it: a cheap byte search, a JSON parse, loading the buffers, then
 * decoding or copying each view into one new buffer and pointing the JSON at it. An empty optional
 * means there was nothing to transcode. Input that cannot be read gives a Parse error; a view that
 * cannot be produced, or a result that cannot be written, gives a Compile error.
 */
#include "common_compiler/mesh/meshopt_transcode.hpp"

#include "base64.hpp"
#include "glb_container.hpp"
#include "mesh_compile_error.hpp"
#include "mesh_parse_error.hpp"
#include "read_regular_file.hpp"

#include <fmt/format.h>
#include <meshoptimizer.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <limits>
#include <new>

namespace common_compiler::mesh {

namespace {

using error::LoadError;
using nlohmann::json;

constexpr std::string_view extension_name = "EXT_meshopt_compression";

using detail::parse_error;

using detail::compile_error;

bool lists_extension(const json& root, const char* key) {
  auto it = root.find(key);
  if (it == root.end() || !it->is_array()) return false;
  for (const json& item : *it)
    if (item.is_string() && item.get_ref<const std::string&>() == extension_name) return true;
  return false;
}

// A non-negative integer member, or none (absent or of another kind).
std::optional<std::uint64_t> unsigned_member(const json& object, const char* key) {
  // Callers may pass any JSON value: a non-object simply has no members. A number written as 4.0
  // is a float to the library and so also counts as absent.
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  if (it->is_number_unsigned()) return it->get<std::uint64_t>();
  // The parser stores non-negative integers as unsigned; this branch takes a value held as signed
  // when it is not below zero.
  if (it->is_number_integer() && it->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(it->get<std::int64_t>());
  return std::nullopt;
}

std::string string_member(const json& object, const char* key, const char* fallback) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

using Buffers = std::vector<std::vector<std::uint8_t>>;

// Returns one entry per element of `buffers`, in the same order, because views refer to buffers by
// index.
std::expected<Buffers, LoadError> load_buffers(const json& buffers, std::optional<std::span<const std::uint8_t>> bin,
                                               std::string_view path_text) {
  Buffers data;
  data.reserve(buffers.size());
  bool bin_taken = false;
  for (std::size_t i = 0; i < buffers.size(); ++i) {
    const json& buffer = buffers[i];
    auto uri = buffer.is_object() ? buffer.find("uri") : buffer.end();
    if (buffer.is_object() && uri != buffer.end() && uri->is_string()) {
      const std::string& text = uri->get_ref<const std::string&>();
      if (text.starts_with("data:")) {
        const std::size_t marker = text.find("base64,");
        if (marker == std::string::npos)
          return parse_error(fmt::format("buffer[{}] data URI: {}", i, "only base64 data URIs are supported"));
        // 7 is the length of "base64,", so decoding starts right after the comma.
        auto bytes = decode_base64(std::string_view(text).substr(marker + 7));
        if (!bytes) return parse_error(fmt::format("buffer[{}] data URI: invalid base64: {}", i, bytes.error()));
        data.push_back(std::move(*bytes));
      } else {
        // The URI as written, not percent-decoded, against the file's directory.
        const std::filesystem::path file = std::filesystem::path(path_text).parent_path() / text;
        auto bytes = read_regular_file(file);
        if (!bytes) return parse_error(fmt::format("buffer[{}] file `{}`: {}: {}", i, text, file.string(), bytes.error().text));
        data.emplace_back(bytes->begin(), bytes->end());
      }
    } else if (bin && !bin_taken) {
      // The GLB's binary chunk goes to the first buffer without a string `uri`, and to that one
      // only.
      data.emplace_back(bin->begin(), bin->end());
      bin_taken = true;
    } else {
      // The empty entry keeps later indices in step. Compressed views read from the buffer their
      // extension object names, so a placeholder buffer matters only if a view takes bytes from
      // it, and then slice reports the range.
      data.emplace_back();
    }
  }
  return data;
}

// Decoded sizes are bounded by what the codecs can express per source byte (at most 64
// vertex bytes, 12 index bytes per byte); a larger claim is refused before allocating.
constexpr std::uint64_t max_expansion = 128;
constexpr std::uint64_t expansion_slack = 1 << 16;

// Decodes one compressed view. `ext` is the view's extension object, whose buffer, offset and
// length locate the compressed bytes; `count` and `byteStride` describe the decoded result. All
// checks on size come before the allocation.
std::expected<std::vector<std::uint8_t>, std::string> decode_view(const json& ext, const Buffers& buffers) {
  auto buffer = unsigned_member(ext, "buffer");
  if (!buffer) return std::unexpected(std::string("meshopt: missing buffer"));
  const std::uint64_t offset = unsigned_member(ext, "byteOffset").value_or(0);
  auto length = unsigned_member(ext, "byteLength");
  if (!length) return std::unexpected(std::string("meshopt: missing byteLength"));
  auto stride = unsigned_member(ext, "byteStride");
  if (!stride) return std::unexpected(std::string("meshopt: missing byteStride"));
  auto count = unsigned_member(ext, "count");
  if (!count) return std::unexpected(std::string("meshopt: missing count"));
  const std::string mode = string_member(ext, "mode", "ATTRIBUTES");
  const std::string filter = string_member(ext, "filter", "NONE");

  auto source = slice(buffers, *buffer, offset, *length);
  if (!source) return std::unexpected(source.error());
  // Dividing tests the product without computing it. A zero stride skips the division, and the
  // mode checks below then refuse it.
  if (*stride != 0 && *count > std::numeric_limits<std::size_t>::max() / *stride)
    return std::unexpected(fmt::format("meshopt: count {} * stride {} overflows usize", *count, *stride));
  const std::uint64_t size = *count * *stride;

  // The decoders accept only these element sizes and triangle counts; anything else is
  // refused here rather than handed to them.
  if (mode == "ATTRIBUTES") {
    if (*stride == 0 || *stride > 256 || *stride % 4 != 0)
      return std::unexpected(
          fmt::format("meshopt: byteStride {} must be a multiple of 4 from 4 to 256 for mode `ATTRIBUTES`", *stride));
  } else if (mode == "TRIANGLES" || mode == "INDICES") {
    if (*stride != 2 && *stride != 4)
      return std::unexpected(fmt::format("meshopt: byteStride {} must be 2 or 4 for mode `{}`", *stride, mode));
    if (mode == "TRIANGLES" && *count % 3 != 0)
      return std::unexpected(fmt::format("meshopt: count {} is not a multiple of 3 for mode `TRIANGLES`", *count));
  } else {
    return std::unexpected(fmt::format("unsupported meshopt mode `{}`", mode));
  }
  // For 100 compressed bytes the limit is 100 * 128 + 65536 = 78336 decoded bytes. The slack
  // leaves room for small sources, where the ratio alone would be tight.
  if (size > source->size() * max_expansion + expansion_slack)
    return std::unexpected(fmt::format("meshopt: count {} * stride {} is more than {} compressed bytes can hold",
                                       *count, *stride, source->size()));

  // The decoders write into this storage, so it must already hold count * stride bytes.
  std::vector<std::uint8_t> decoded(size);
  int code = 0;
  if (mode == "ATTRIBUTES")
    code = meshopt_decodeVertexBuffer(decoded.data(), *count, *stride, source->data(), source->size());
  else if (mode == "TRIANGLES")
    code = meshopt_decodeIndexBuffer(decoded.data(), *count, *stride, source->data(), source->size());
  else
    code = meshopt_decodeIndexSequence(decoded.data(), *count, *stride, source->data(), source->size());
  // The meshoptimizer decoders return 0 on success.
  if (code != 0) return std::unexpected(fmt::format("meshopt decode failed (mode `{}`, code {})", mode, code));
  if (filter != "NONE")
    return std::unexpected(
        fmt::format("meshopt filter `{}` is unsupported (asset must be encoded without quantization)", filter));
  return decoded;
}

// Copies an uncompressed view's bytes, since the old buffers are dropped from the output and every
// view must live in the new one.
std::expected<std::vector<std::uint8_t>, std::string> plain_view(const json& view, const Buffers& buffers) {
  auto buffer = unsigned_member(view, "buffer");
  if (!buffer) return std::unexpected(std::string("missing buffer"));
  const std::uint64_t offset = unsigned_member(view, "byteOffset").value_or(0);
  auto length = unsigned_member(view, "byteLength");
  if (!length) return std::unexpected(std::string("missing byteLength"));
  auto source = slice(buffers, *buffer, offset, *length);
  if (!source) return std::unexpected(source.error());
  return std::vector<std::uint8_t>(source->begin(), source->end());
}

// Appends zeros up to the next multiple of 4: 5 bytes become 8, and 8 stay 8.
void pad_to_4(std::vector<std::uint8_t>& bytes) { bytes.resize((bytes.size() + 3) / 4 * 4, 0); }

void drop_extension(json& root, const char* key) {
  auto it = root.find(key);
  if (it == root.end() || !it->is_array()) return;
  json kept = json::array();
  for (json& item : *it)
    if (!(item.is_string() && item.get_ref<const std::string&>() == extension_name)) kept.push_back(std::move(item));
  // glTF does not allow these lists to be empty, so the key goes when no other extension remains.
  if (kept.empty())
    root.erase(it);
  else
    *it = std::move(kept);
}

}  // namespace

// The span borrows from `buffers`, which must outlive it and stay unmodified. A zero length is
// accepted up to and including the buffer's end.
std::expected<std::span<const std::uint8_t>, std::string> slice(const std::vector<std::vector<std::uint8_t>>& buffers,
                                                                std::uint64_t index, std::uint64_t offset,
                                                                std::uint64_t length) {
  if (index >= buffers.size()) return std::unexpected(fmt::format("buffer index {} out of range", index));
  // Subtracting on the right keeps the test itself from wrapping, and makes the sum `offset +
  // length` below exact.
  if (offset > std::numeric_limits<std::size_t>::max() - length)
    return std::unexpected(fmt::format("byte range {}+{} overflows usize for buffer {}", offset, length, index));
  const std::vector<std::uint8_t>& data = buffers[index];
  if (offset + length > data.size())
    return std::unexpected(fmt::format("byte range {}..{} out of buffer {}", offset, offset + length, index));
  return std::span<const std::uint8_t>(data).subspan(offset, length);
}

std::expected<std::uint32_t, std::string> glb_length(std::uint64_t json_length, std::uint64_t bin_length) {
  constexpr std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
  // Header 12 bytes, two chunk headers of 8; each chunk padded to a multiple of 4.
  auto padded = [](std::uint64_t n) { return n + (4 - n % 4) % 4; };
  // Testing each length first keeps the 64-bit sum from wrapping. With 10 and 5 bytes the total is
  // 12 + 8 + 12 + 8 + 8 = 48.
  if (json_length <= limit && bin_length <= limit) {
    const std::uint64_t total = 12 + 8 + padded(json_length) + 8 + padded(bin_length);
    if (total <= limit) return static_cast<std::uint32_t>(total);
  }
  return std::unexpected(fmt::format(
      "transcoded GLB with {} bytes of JSON and {} bytes of binary data exceeds the 32-bit GLB length", json_length,
      bin_length));
}

// The caller must have passed both sizes through glb_length first, because the casts to 32 bits
// here would cut a larger value silently.
std::string build_glb(std::string_view json_text, std::span<const std::uint8_t> bin) {
  std::string json_chunk(json_text);
  // GLB wants the JSON chunk padded with spaces, so it still parses, and the binary chunk with
  // zeros.
  json_chunk.resize((json_chunk.size() + 3) / 4 * 4, ' ');
  const std::size_t bin_padded = (bin.size() + 3) / 4 * 4;
  std::string out;
  out.reserve(28 + json_chunk.size() + bin_padded);
  auto put32 = [&](std::uint32_t v) {
    // Shifting writes the low byte first, the order GLB uses, whatever the byte order of the
    // machine.
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
  };
  put32(0x46546C67);
  put32(2);
  put32(static_cast<std::uint32_t>(28 + json_chunk.size() + bin_padded));
  put32(static_cast<std::uint32_t>(json_chunk.size()));
  put32(0x4E4F534A);
  out += json_chunk;
  put32(static_cast<std::uint32_t>(bin_padded));
  put32(0x004E4942);
  out.append(reinterpret_cast<const char*>(bin.data()), bin.size());
  out.resize(out.size() + (bin_padded - bin.size()), '\0');
  return out;
}

std::expected<std::optional<std::string>, LoadError> transcode_if_compressed(std::string_view bytes,
                                                                             std::string_view path_text) {
  if (bytes.size() <= 3) return std::nullopt;
  std::string_view json_text;
  std::optional<std::span<const std::uint8_t>> bin;
  if (bytes.starts_with("glTF")) {
    auto chunks = split_glb(bytes);
    if (!chunks) return parse_error(fmt::format("invalid GLB while probing meshopt: <{}>", chunks.error()));
    // Searching the raw JSON avoids parsing files that never mention the extension.
    if (chunks->json.find(extension_name) == std::string_view::npos) return std::nullopt;
    json_text = chunks->json;
    bin = chunks->bin;
  } else {
    if (bytes.size() < extension_name.size() || bytes.find(extension_name) == std::string_view::npos)
      return std::nullopt;
    json_text = bytes;
  }

  json root;
  try {
    root = json::parse(json_text);
  } catch (const json::exception& e) {
    return parse_error(fmt::format("invalid glTF JSON while probing meshopt: <{}>", e.what()));
  }
  // The search may have hit the name elsewhere, for example in a mesh name; only the two extension
  // lists decide.
  if (!root.is_object() || !(lists_extension(root, "extensionsRequired") || lists_extension(root, "extensionsUsed")))
    return std::nullopt;

  auto buffers_it = root.find("buffers");
  if (buffers_it == root.end() || !buffers_it->is_array()) return parse_error("meshopt glTF has no buffers");
  auto buffers = load_buffers(*buffers_it, bin, path_text);
  if (!buffers) return std::unexpected(std::move(buffers.error()));

  std::vector<std::uint8_t> new_buffer;
  json new_views = json::array();
  auto views_it = root.find("bufferViews");
  if (views_it != root.end() && views_it->is_array()) {
    for (std::size_t v = 0; v < views_it->size(); ++v) {
      const json& view = (*views_it)[v];
      // Stays null for a view without the extension object, which is then copied instead of
      // decoded.
      const json* ext = nullptr;
      if (view.is_object()) {
        auto extensions = view.find("extensions");
        if (extensions != view.end() && extensions->is_object()) {
          auto found = extensions->find(extension_name);
          if (found != extensions->end() && found->is_object()) ext = &*found;
        }
      }
      std::expected<std::vector<std::uint8_t>, std::string> data;
      // A claim within the expansion limit can still be too big for memory; that becomes an error
      // for this view instead of an exception leaving the function.
      try {
        data = ext != nullptr ? decode_view(*ext, *buffers) : plain_view(view, *buffers);
      } catch (const std::bad_alloc&) {
        data = std::unexpected(std::string("meshopt: out of memory for the decoded data"));
      }
      if (!data) return compile_error(fmt::format("bufferView[{}]: {}", v, data.error()));
      // Padding must come before the offset is read. After a first view of 6 bytes the buffer
      // grows to 8, so the second starts at 8 while the first keeps its byteLength of 6.
      pad_to_4(new_buffer);
      json rewritten = {{"buffer", 0}, {"byteOffset", new_buffer.size()}, {"byteLength", data->size()}};
      // Only these two members carry over, so the extension object disappears along with the
      // view's other members.
      for (const char* key : {"byteStride", "target"})
        if (view.is_object() && view.contains(key)) rewritten[key] = view[key];
      new_buffer.insert(new_buffer.end(), data->begin(), data->end());
      // One new view per old one, in order, so the accessors' bufferView indices stay valid
      // without being rewritten.
      new_views.push_back(std::move(rewritten));
    }
  }
  pad_to_4(new_buffer);
  root["bufferViews"] = std::move(new_views);
  // The one buffer has no `uri`, which in a GLB makes it refer to the binary chunk. Its length is
  // already a multiple of 4, so build_glb adds no padding to it.
  root["buffers"] = json::array({{{"byteLength", new_buffer.size()}}});
  drop_extension(root, "extensionsRequired");
  drop_extension(root, "extensionsUsed");

  std::string text;
  try {
    text = root.dump();
  } catch (const json::exception& e) {
    return compile_error(fmt::format("re-serialize transcoded glTF: <{}>", e.what()));
  }
  auto total = glb_length(text.size(), new_buffer.size());
  if (!total) return compile_error(total.error());
  return build_glb(text, new_buffer);
}

}  // namespace common_compiler::mesh
