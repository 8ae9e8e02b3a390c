// Reading a shader's MDL source and picking the diffuse texture and colour out of the
// base material call of its definition.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "tarven_utils/utf8.hpp"
#include "text_scan.hpp"
#include "usd2vsd_rs/mdl/mdl.hpp"

namespace usd2vsd_rs::mdl {

namespace fs = std::filesystem;
using velkora_usd_scene::MessageError;

namespace {

std::string os_text(int error) { return std::error_code(error, std::generic_category()).message(); }

/// The whole file as UTF-8 text. It is opened without blocking and must be a regular file,
/// so a FIFO or a device never holds up or floods the import.
std::expected<std::string, MessageError> read_source(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return std::unexpected(MessageError{fmt::format("cannot read MDL source {}: {}", file.string(), os_text(errno))});
  // Closes the descriptor on each way out of the function, errors included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  // Asked of the open descriptor rather than the path, so the answer is about the very file read
  // below.
  if (::fstat(fd, &info) != 0)
    return std::unexpected(MessageError{fmt::format("cannot read MDL source {}: {}", file.string(), os_text(errno))});
  if (!S_ISREG(info.st_mode))
    return std::unexpected(MessageError{fmt::format("MDL source {} is not a regular file", file.string())});
  std::string text;
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is repeated. Short reads need no special care, since the loop
    // runs until a read returns 0.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0)
      return std::unexpected(MessageError{fmt::format("cannot read MDL source {}: {}", file.string(), os_text(errno))});
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  // Checked on the whole text, because a multi-byte character can be split between two reads.
  if (!tarven_utils::text::is_valid_utf8(text))
    return std::unexpected(MessageError{fmt::format("MDL source {} is not valid UTF-8", file.string())});
  return text;
}

/// Where the definition's value starts: after the first '=' following "export material
/// <sub-identifier>" (a plain substring search), or after the first '=' of the text.
std::optional<std::size_t> definition_start(std::string_view text, const std::optional<std::string>& sub_identifier) {
  std::size_t from = 0;
  if (sub_identifier) {
    const std::string needle = fmt::format("export material {}", *sub_identifier);
    const std::size_t found = text.find(needle);
    if (found == std::string_view::npos) return std::nullopt;
    from = found + needle.size();
  }
  // The result is the offset just past the sign. For "export material Steel(*) = OmniPBR(" the
  // scan for the base call then begins at " OmniPBR(". Without a sign there is no definition.
  const std::size_t equals = text.find('=', from);
  if (equals == std::string_view::npos) return std::nullopt;
  return equals + 1;
}

/// A 32-bit float written as a whole piece of text (a leading '+' allowed).
std::optional<float> parse_float(std::string_view text) {
  // std::from_chars takes a minus sign but no plus, and it does not skip leading spaces, so
  // callers trim first.
  if (text.starts_with('+')) text.remove_prefix(1);
  float value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must use up the whole piece: "0.5" is accepted, while "0.5f" and an empty piece
  // give none.
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// "color(0.2, 0.4, 0.6)" gives those three numbers, and float3 works the same way. One piece that
// is not a plain number, or fewer than three pieces, gives none; pieces after the third must parse
// but are dropped.
std::optional<std::array<float, 3>> colour_value(std::string_view value) {
  std::optional<std::string> inner = function_inner(value, "color");
  if (!inner) inner = function_inner(value, "float3");
  if (!inner) return std::nullopt;
  std::vector<float> numbers;
  std::string_view rest = *inner;
  while (true) {
    const std::size_t comma = rest.find(',');
    // Without a comma left, substr(0, npos) takes all the remaining text as the last piece.
    auto number = parse_float(trim(rest.substr(0, comma)));
    if (!number) return std::nullopt;
    numbers.push_back(*number);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (numbers.size() < 3) return std::nullopt;
  return std::array<float, 3>{numbers[0], numbers[1], numbers[2]};
}

MdlTexture texture_value(std::string_view value, const fs::path& mdl_file) {
  if (value.starts_with("texture_2d") && value.find("()") != std::string_view::npos) return TextureWithoutFile{};
  const std::size_t open = value.find('"');
  const std::size_t close = open == std::string_view::npos ? open : value.find('"', open + 1);
  if (close == std::string_view::npos) return TextureWithoutFile{};
  const fs::path quoted(std::string(value.substr(open + 1, close - open - 1)));
  // A relative path is resolved against the folder of the MDL file: "./tex/a.png" in
  // /lib/Steel.mdl leads to /lib/tex/a.png. An absolute path replaces the folder, as operator/
  // does.
  const fs::path joined = mdl_file.has_parent_path() ? mdl_file.parent_path() / quoted : quoted;
  std::error_code ec;
  fs::path canonical = fs::canonical(joined, ec);
  // Canonicalising fails for a missing file, and the joined path is then returned as it is. No
  // existence check follows, so the caller can receive a path to a file that is not there.
  return ec ? joined : canonical;
}

}  // namespace

// A shader without an MDL asset, a missing file, or a text without a matching definition or base
// call gives an empty result, and shader_color and shader_texture then do without MDL values. A
// file that exists but cannot be canonicalised or read as UTF-8 text is an error, which ends
// build_materials.
std::expected<std::optional<MdlMaterial>, MessageError> material_for_shader(
    const velkora_usd_scene::UsdShader& shader) {
  if (!shader.mdl_source_asset) return std::nullopt;
  const auto& asset = *shader.mdl_source_asset;
  const fs::path file(asset.resolved_path ? *asset.resolved_path : asset.identifier);
  std::error_code ec;
  if (!fs::exists(fs::status(file, ec)) || ec) return std::nullopt;
  const fs::path canonical = fs::canonical(file, ec);
  if (ec)
    return std::unexpected(
        MessageError{fmt::format("cannot canonicalize MDL source {}: {}", file.string(), ec.message())});
  auto source = read_source(canonical);
  if (!source) return std::unexpected(source.error());

  // Comments go first, so a commented-out definition or argument cannot match. The start offset
  // below refers to this stripped text, not to the source as read.
  const std::string text = strip_comments(*source);
  const std::optional<std::size_t> start = definition_start(text, shader.mdl_sub_identifier);
  if (!start) return std::nullopt;
  auto call = base_call_args_after(text, *start);
  if (!call) return std::nullopt;
  const auto& [glass, args] = *call;

  MdlMaterial material;
  // The pieces are views into the argument string held by call, which must live as long as the
  // loop.
  for (const std::string_view argument : split_arguments(args)) {
    const std::size_t colon = argument.find(':');
    // Positional arguments have no name to match and are skipped.
    if (colon == std::string_view::npos) continue;
    const std::string_view name = trim(argument.substr(0, colon));
    if (name.empty() || !std::ranges::all_of(name, is_identifier_char)) continue;
    std::string_view value = trim(argument.substr(colon + 1));
    while (value.ends_with(';')) value.remove_suffix(1);
    // Trimmed again because dropping a semicolon can expose a space, as in "0.5 ;".
    value = trim(value);
    if (!glass && name == "diffuse_texture") {
      material.diffuse_texture = texture_value(value, canonical);
    } else if ((!glass && name == "diffuse_color_constant") || (glass && name == "glass_color")) {
      // A later argument with the same name replaces the earlier one, even when its value is not a
      // literal colour and so clears it.
      material.diffuse_color = colour_value(value);
    }
  }
  return material;
}

}  // namespace usd2vsd_rs::mdl
