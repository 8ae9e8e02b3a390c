#include "crate_file.hpp"

#include <fmt/format.h>

#include <map>
#include <optional>

#include "crate_bytes.hpp"
#include "crate_compression.hpp"
#include "usd/usda_reader.hpp"

namespace usd::crate {
namespace {

constexpr std::string_view kMagic = "PXR-USDC";
constexpr std::uint64_t kHeaderSize = 88;
constexpr std::uint32_t kFieldSetEnd = 0xFFFFFFFFu;

// USDC file format, "Preamble > Bootstrap": "PXR-USDC", eight version bytes (major,
// minor, patch, five unused), the int64 offset of the table of contents and 64 reserved
// bytes.
std::pair<Version, std::uint64_t> read_bootstrap(ByteReader& in) {
  if (in.size() < kHeaderSize) fail("the file is shorter than its 88-byte header");
  if (in.take(kMagic.size(), "header") != kMagic) fail("the file does not start with \"PXR-USDC\"");
  Version version;
  version.major = in.read<std::uint8_t>("version");
  version.minor = in.read<std::uint8_t>("version");
  version.patch = in.read<std::uint8_t>("version");
  if (!version.at_least(0, 7, 0) || version.at_least(0, 11, 0)) {
    fail(fmt::format("version {}.{}.{} is not supported (0.7.0 to 0.10.0 are)", version.major, version.minor,
                     version.patch));
  }
  in.take(5, "version");
  auto toc = in.read<std::int64_t>("table of contents offset");
  if (toc < static_cast<std::int64_t>(kHeaderSize) || static_cast<std::uint64_t>(toc) >= in.size())
    fail(fmt::format("table of contents offset {} is outside the file", toc));
  return {version, static_cast<std::uint64_t>(toc)};
}

// USDC file format, "Preamble > Table of Contents": a uint64 section count, then per
// section a 16-byte NUL-padded name, an int64 start and an int64 size.
std::map<std::string, std::string_view> read_table_of_contents(std::string_view bytes, std::uint64_t offset) {
  ByteReader in(bytes);
  in.seek(offset, "table of contents");
  auto count = in.read_count(32, "table of contents");
  std::map<std::string, std::string_view> sections;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string_view raw = in.take(16, "section name");
    std::string name(raw.substr(0, raw.find('\0')));
    auto start = in.read<std::int64_t>("section start");
    auto size = in.read<std::int64_t>("section size");
    if (start < 0 || size < 0 || static_cast<std::uint64_t>(start) > bytes.size() ||
        static_cast<std::uint64_t>(size) > bytes.size() - static_cast<std::uint64_t>(start)) {
      fail(fmt::format("section {} lies outside the file", name));
    }
    sections[name] = bytes.substr(static_cast<std::uint64_t>(start), static_cast<std::uint64_t>(size));
  }
  return sections;
}

std::string_view section(const std::map<std::string, std::string_view>& sections, const std::string& name) {
  auto found = sections.find(name);
  if (found == sections.end()) fail(fmt::format("section {} is missing", name));
  return found->second;
}

std::vector<std::uint32_t> unsigned_ints(ByteReader& in, std::uint64_t count, std::string_view what) {
  std::vector<std::uint32_t> out;
  for (std::int64_t value : read_compressed_ints(in, count, 4, what)) out.push_back(static_cast<std::uint32_t>(value));
  return out;
}

std::vector<std::int32_t> signed_ints(ByteReader& in, std::uint64_t count, std::string_view what) {
  std::vector<std::int32_t> out;
  for (std::int64_t value : read_compressed_ints(in, count, 4, what)) out.push_back(static_cast<std::int32_t>(value));
  return out;
}

// USDC file format, "Sections > Tokens": uint64 token count, uint64 uncompressed and
// compressed sizes, then the LZ4 blob of the NUL-ended token texts.
std::vector<std::string> read_tokens(std::string_view bytes) {
  ByteReader in(bytes);
  auto count = in.read<std::uint64_t>("tokens");
  auto uncompressed = in.read<std::uint64_t>("tokens");
  auto compressed = in.read<std::uint64_t>("tokens");
  if (count > uncompressed) fail("token count exceeds the token text");
  std::string text = uncompressed == 0 ? std::string() : read_lz4(in, compressed, uncompressed, true, "tokens");
  std::vector<std::string> tokens;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\0', start);
    if (end == std::string::npos) fail("the last token has no NUL ending");
    tokens.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (tokens.size() != count) fail(fmt::format("{} tokens found where {} were declared", tokens.size(), count));
  return tokens;
}

// USDC file format, "Sections > Strings": uint64 count, then a uint32 token index each.
std::vector<std::uint32_t> read_strings(std::string_view bytes, std::size_t token_count) {
  ByteReader in(bytes);
  auto count = in.read_count(4, "strings");
  std::vector<std::uint32_t> strings;
  for (std::uint64_t i = 0; i < count; ++i) {
    auto token = in.read<std::uint32_t>("strings");
    if (token >= token_count) fail(fmt::format("string {} names token {} of {}", i, token, token_count));
    strings.push_back(token);
  }
  return strings;
}

// USDC file format, "Sections > Fields": uint64 count, the compressed uint32 token
// indices of the names, then a uint64 size and the LZ4 blob of the 64-bit value reps.
std::vector<Field> read_fields(std::string_view bytes, std::size_t token_count) {
  ByteReader in(bytes);
  auto count = in.read<std::uint64_t>("fields");
  auto names = unsigned_ints(in, count, "field names");
  auto reps_size = in.read<std::uint64_t>("field values");
  if (count > lz4_capacity(std::min(reps_size, in.remaining())) / 8) fail("field count exceeds the field values");
  std::string reps = count == 0 ? std::string() : read_lz4(in, reps_size, count * 8, true, "field values");
  std::vector<Field> fields(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    if (names[i] >= token_count) fail(fmt::format("field {} names token {} of {}", i, names[i], token_count));
    fields[i].token = names[i];
    std::memcpy(&fields[i].value_rep, reps.data() + i * 8, 8);
  }
  return fields;
}

// USDC file format, "Sections > Field Sets": uint64 count, then the compressed uint32
// field indices, each set ended by 0xFFFFFFFF.
std::vector<std::uint32_t> read_field_sets(std::string_view bytes, std::size_t field_count) {
  ByteReader in(bytes);
  auto count = in.read<std::uint64_t>("field sets");
  auto sets = unsigned_ints(in, count, "field sets");
  for (std::uint32_t field : sets) {
    if (field != kFieldSetEnd && field >= field_count)
      fail(fmt::format("a field set names field {} of {}", field, field_count));
  }
  if (!sets.empty() && sets.back() != kFieldSetEnd) fail("the last field set has no end marker");
  return sets;
}

std::string append_element(const std::string& parent, const std::string& element, bool is_property) {
  if (is_property) return parent + "." + element;
  if (parent == "/") return "/" + element;
  if (element.starts_with('{') || parent.ends_with('}')) return parent + element;
  return parent + "/" + element;
}

// USDC file format, "Sections > Paths": uint64 path count, uint64 entry count, then the
// compressed path indices, element token indices (negative for a property) and jumps of
// the entries. The first entry is the root. After an entry, jump -1 means its child comes
// next; 0 its sibling comes next; > 0 its child comes next and its sibling at entry +
// jump; -2 neither.
std::vector<std::string> read_paths(std::string_view bytes, const std::vector<std::string>& tokens,
                                    std::uint64_t file_size) {
  ByteReader in(bytes);
  // Long names repeated down deep paths could otherwise spell out far more text than the
  // file holds.
  std::uint64_t text_budget = 64 * file_size + (std::uint64_t{1} << 20);
  auto path_count = in.read<std::uint64_t>("paths");
  auto entry_count = in.read<std::uint64_t>("paths");
  if (entry_count > path_count) fail("path entries outnumber the paths");
  auto path_indices = unsigned_ints(in, entry_count, "path indices");
  auto elements = signed_ints(in, entry_count, "path elements");
  auto jumps = signed_ints(in, entry_count, "path jumps");
  if (path_count > entry_count + in.size()) fail(fmt::format("path count {} exceeds the file", path_count));
  std::vector<std::optional<std::string>> paths(path_count);
  std::vector<bool> visited(entry_count, false);
  struct Pending {
    std::uint64_t entry;
    std::string parent;
    std::size_t depth;
  };
  std::vector<Pending> pending;
  if (entry_count > 0) pending.push_back({0, "", 0});
  while (!pending.empty()) {
    Pending next = std::move(pending.back());
    pending.pop_back();
    std::uint64_t entry = next.entry;
    std::string parent = std::move(next.parent);
    std::size_t depth = next.depth;
    while (true) {
      if (entry >= entry_count) fail(fmt::format("a path jump leads to entry {} of {}", entry, entry_count));
      if (visited[entry]) fail(fmt::format("path entry {} is reached twice", entry));
      visited[entry] = true;
      std::string path = "/";
      if (!parent.empty()) {
        std::int32_t element = elements[entry];
        std::uint64_t token = element < 0 ? -static_cast<std::int64_t>(element) : element;
        if (token >= tokens.size())
          fail(fmt::format("path entry {} names token {} of {}", entry, token, tokens.size()));
        if (tokens[token].empty()) fail(fmt::format("path entry {} has an empty name", entry));
        path = append_element(parent, tokens[token], element < 0);
      }
      std::uint32_t index = path_indices[entry];
      if (index >= path_count) fail(fmt::format("path entry {} has index {} of {}", entry, index, path_count));
      if (paths[index]) fail(fmt::format("path index {} is given twice", index));
      if (path.size() > text_budget) fail("paths are longer than the file can hold");
      text_budget -= path.size();
      paths[index] = path;
      std::int32_t jump = jumps[entry];
      if (jump < -2) fail(fmt::format("path entry {} has the bad jump {}", entry, jump));
      bool has_child = jump > 0 || jump == -1;
      bool has_sibling = jump >= 0;
      if (has_child && !parent.empty() && elements[entry] < 0)
        fail(fmt::format("property path {} has children", path));
      if (has_child) {
        if (has_sibling) pending.push_back({entry + static_cast<std::uint64_t>(jump), parent, depth});
        if (++depth > kMaxNesting) fail(fmt::format("paths nest deeper than {} levels", kMaxNesting));
        parent = std::move(path);
      } else if (!has_sibling) {
        break;
      }
      ++entry;
    }
  }
  std::vector<std::string> out;
  out.reserve(path_count);
  for (auto& path : paths) out.push_back(path ? std::move(*path) : std::string());
  return out;
}

// USDC file format, "Sections > Specs": uint64 count, then the compressed path indices,
// field-set indices and spec types of the specs.
std::vector<SpecEntry> read_specs(std::string_view bytes, const CrateFile& file) {
  ByteReader in(bytes);
  auto count = in.read<std::uint64_t>("specs");
  auto paths = unsigned_ints(in, count, "spec paths");
  auto sets = unsigned_ints(in, count, "spec field sets");
  auto types = unsigned_ints(in, count, "spec types");
  std::vector<SpecEntry> specs;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (paths[i] >= file.paths.size()) fail(fmt::format("spec {} names path {} of {}", i, paths[i], file.paths.size()));
    if (sets[i] >= file.field_sets.size() || (sets[i] > 0 && file.field_sets[sets[i] - 1] != kFieldSetEnd))
      fail(fmt::format("spec {} names field set {}, which does not start a set", i, sets[i]));
    specs.push_back({paths[i], sets[i], types[i]});
  }
  return specs;
}

}  // namespace

const std::string& CrateFile::token(std::uint64_t index) const {
  if (index >= tokens.size()) fail(fmt::format("token index {} of {}", index, tokens.size()));
  return tokens[index];
}

const std::string& CrateFile::string(std::uint64_t index) const {
  if (index >= strings.size()) fail(fmt::format("string index {} of {}", index, strings.size()));
  return tokens[strings[index]];
}

const std::string& CrateFile::path(std::uint64_t index) const {
  if (index >= paths.size()) fail(fmt::format("path index {} of {}", index, paths.size()));
  return paths[index];
}

CrateFile read_crate_file(std::string_view bytes) {
  ByteReader in(bytes);
  auto [version, toc] = read_bootstrap(in);
  auto sections = read_table_of_contents(bytes, toc);
  CrateFile file;
  file.version = version;
  file.tokens = read_tokens(section(sections, "TOKENS"));
  file.strings = read_strings(section(sections, "STRINGS"), file.tokens.size());
  file.fields = read_fields(section(sections, "FIELDS"), file.tokens.size());
  file.field_sets = read_field_sets(section(sections, "FIELDSETS"), file.fields.size());
  file.paths = read_paths(section(sections, "PATHS"), file.tokens, bytes.size());
  file.specs = read_specs(section(sections, "SPECS"), file);
  return file;
}

}  // namespace usd::crate
