#include "crate_file.hpp"

#include <fmt/format.h>

#include <map>
#include <optional>

#include "crate_compression.hpp"
#include "tarven_utils/nesting_limit.hpp"

namespace usd::crate {
namespace {

constexpr std::string_view kMagic = "PXR-USDC";
constexpr std::uint64_t kHeaderSize = 88;
constexpr std::uint32_t kFieldSetEnd = 0xFFFFFFFFu;

struct Range {
  std::uint64_t begin = 0, end = 0;
};

// USDC file format, "Preamble > Bootstrap": "PXR-USDC", eight version bytes (major,
// minor, patch, five unused), the int64 offset of the table of contents and 64 reserved
// bytes.
std::pair<Version, std::uint64_t> read_bootstrap(std::string_view bytes) {
  ByteReader in(bytes, "BOOTSTRAP", 0, bytes.size(), "the file");
  if (in.size() < kHeaderSize) in.fail(fmt::format("the file of {} bytes is shorter than its 88-byte header", in.size()));
  if (in.take(kMagic.size(), "magic") != kMagic) fail({"BOOTSTRAP", 0}, "the file does not start with \"PXR-USDC\"");
  Where at = in.here();
  Version version;
  version.major = in.read<std::uint8_t>("version");
  version.minor = in.read<std::uint8_t>("version");
  version.patch = in.read<std::uint8_t>("version");
  if (!version.at_least(0, 7, 0) || version.at_least(0, 11, 0)) {
    fail(at, fmt::format("version {}.{}.{} is not supported (0.7.0 to 0.10.x are)", version.major, version.minor,
                         version.patch));
  }
  in.take(5, "version");
  at = in.here();
  auto toc = in.read<std::int64_t>("table of contents offset");
  if (toc < static_cast<std::int64_t>(kHeaderSize) || static_cast<std::uint64_t>(toc) >= in.size())
    fail(at, fmt::format("table of contents offset {} is outside the file of {} bytes", toc, in.size()));
  return {version, static_cast<std::uint64_t>(toc)};
}

// USDC file format, "Preamble > Table of Contents": a uint64 section count, then per
// section a 16-byte NUL-padded name, an int64 start and an int64 size.
std::map<std::string, Range> read_table_of_contents(std::string_view bytes, std::uint64_t offset) {
  ByteReader in(bytes, "TOC", offset, bytes.size(), "the file");
  auto count = in.read_count(32, "section");
  std::map<std::string, Range> sections;
  for (std::uint64_t i = 0; i < count; ++i) {
    Where at = in.here();
    std::string_view raw = in.take(16, "section name");
    std::string name(raw.substr(0, raw.find('\0')));
    auto start = in.read<std::int64_t>("section start");
    auto size = in.read<std::int64_t>("section size");
    if (start < static_cast<std::int64_t>(kHeaderSize) || size < 0 || static_cast<std::uint64_t>(start) > bytes.size() ||
        static_cast<std::uint64_t>(size) > bytes.size() - static_cast<std::uint64_t>(start)) {
      fail(at, fmt::format("section {} of {} bytes at byte {} lies outside the file of {} bytes", name, size, start,
                           bytes.size()));
    }
    sections[name] = {static_cast<std::uint64_t>(start), static_cast<std::uint64_t>(start + size)};
  }
  return sections;
}

class Sections {
 public:
  Sections(std::string_view bytes, std::uint64_t toc) : bytes_(bytes), toc_(toc), ranges_(read_table_of_contents(bytes, toc)) {}

  /// A cursor over the named section, which must be listed.
  ByteReader reader(std::string_view name) const {
    auto found = ranges_.find(std::string(name));
    if (found == ranges_.end()) fail({"TOC", toc_}, fmt::format("section {} is missing", name));
    return ByteReader(bytes_, name, found->second.begin, found->second.end, "the section");
  }

 private:
  std::string_view bytes_;
  std::uint64_t toc_;
  std::map<std::string, Range> ranges_;
};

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
std::vector<std::string> read_tokens(ByteReader in) {
  Where at = in.here();
  auto count = in.read<std::uint64_t>("token count");
  auto uncompressed = in.read<std::uint64_t>("token text size");
  auto compressed = in.read<std::uint64_t>("token blob size");
  if (count > uncompressed) fail(at, fmt::format("token count {} exceeds the {}-byte token text", count, uncompressed));
  Where text_at = in.here();
  std::string text = uncompressed == 0 ? std::string() : read_lz4(in, compressed, uncompressed, true, "token text");
  std::vector<std::string> tokens;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\0', start);
    if (end == std::string::npos) fail(text_at, fmt::format("token {} has no NUL ending", tokens.size()));
    tokens.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (tokens.size() != count) fail(text_at, fmt::format("{} tokens found where {} were declared", tokens.size(), count));
  return tokens;
}

// USDC file format, "Sections > Strings": uint64 count, then a uint32 token index each.
std::vector<std::uint32_t> read_strings(ByteReader in, std::size_t token_count) {
  auto count = in.read_count(4, "string");
  std::vector<std::uint32_t> strings;
  for (std::uint64_t i = 0; i < count; ++i) {
    Where at = in.here();
    auto token = in.read<std::uint32_t>("string");
    if (token >= token_count) fail(at, fmt::format("string {} names token {} of {}", i, token, token_count));
    strings.push_back(token);
  }
  return strings;
}

// USDC file format, "Sections > Fields": uint64 count, the compressed uint32 token
// indices of the names, then a uint64 size and the LZ4 blob of the 64-bit value reps.
std::vector<Field> read_fields(ByteReader in, std::size_t token_count, Where& reps_at) {
  auto count = in.read<std::uint64_t>("field count");
  Where names_at = in.here();
  auto names = unsigned_ints(in, count, "field names");
  reps_at = in.here();
  auto reps_size = in.read<std::uint64_t>("field value size");
  if (count > lz4_capacity(std::min(reps_size, in.remaining())) / 8)
    fail(reps_at, fmt::format("field count {} exceeds the {}-byte field values", count, reps_size));
  std::string reps = count == 0 ? std::string() : read_lz4(in, reps_size, count * 8, true, "field values");
  std::vector<Field> fields(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    if (names[i] >= token_count) fail(names_at, fmt::format("field {} names token {} of {}", i, names[i], token_count));
    fields[i].token = names[i];
    std::memcpy(&fields[i].value_rep, reps.data() + i * 8, 8);
  }
  return fields;
}

// USDC file format, "Sections > Field Sets": uint64 count, then the compressed uint32
// field indices, each set ended by 0xFFFFFFFF.
std::vector<std::uint32_t> read_field_sets(ByteReader in, std::size_t field_count) {
  auto count = in.read<std::uint64_t>("field set count");
  Where at = in.here();
  auto sets = unsigned_ints(in, count, "field sets");
  for (std::uint32_t field : sets) {
    if (field != kFieldSetEnd && field >= field_count)
      fail(at, fmt::format("field index {} of {}", field, field_count));
  }
  if (!sets.empty() && sets.back() != kFieldSetEnd) fail(at, "the last field set has no end marker");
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
std::vector<std::string> read_paths(ByteReader in, const std::vector<std::string>& tokens, std::uint64_t file_size) {
  // Long names repeated down deep paths could otherwise spell out far more text than the
  // file holds. A chain's paths spell its depth squared: 64 MiB hold the paths of a chain
  // of 5,000 prims with names of up to 4 characters, whatever the file's size.
  std::uint64_t text_budget = 64 * file_size + (std::uint64_t{64} << 20);
  Where counts_at = in.here();
  auto path_count = in.read<std::uint64_t>("path count");
  auto entry_count = in.read<std::uint64_t>("path entry count");
  if (entry_count > path_count)
    fail(counts_at, fmt::format("{} path entries outnumber the {} paths", entry_count, path_count));
  Where indices_at = in.here();
  auto path_indices = unsigned_ints(in, entry_count, "path indices");
  Where elements_at = in.here();
  auto elements = signed_ints(in, entry_count, "path elements");
  Where jumps_at = in.here();
  auto jumps = signed_ints(in, entry_count, "path jumps");
  if (path_count > entry_count + file_size)
    fail(counts_at, fmt::format("path count {} exceeds the file of {} bytes", path_count, file_size));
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
      if (entry >= entry_count) fail(jumps_at, fmt::format("a path jump leads to entry {} of {}", entry, entry_count));
      if (visited[entry]) fail(jumps_at, fmt::format("path entry {} is reached twice", entry));
      visited[entry] = true;
      std::string path = "/";
      if (!parent.empty()) {
        std::int32_t element = elements[entry];
        std::uint64_t token = element < 0 ? -static_cast<std::int64_t>(element) : element;
        if (token >= tokens.size())
          fail(elements_at, fmt::format("path entry {} names token {} of {}", entry, token, tokens.size()));
        if (tokens[token].empty()) fail(elements_at, fmt::format("path entry {} has the empty name {}", entry, token));
        path = append_element(parent, tokens[token], element < 0);
      }
      std::uint32_t index = path_indices[entry];
      if (index >= path_count)
        fail(indices_at, fmt::format("path entry {} has index {} of {}", entry, index, path_count));
      if (paths[index]) fail(indices_at, fmt::format("path index {} is given twice", index));
      if (path.size() > text_budget)
        fail(elements_at, fmt::format("path {} makes the paths longer than the file can hold", index));
      text_budget -= path.size();
      paths[index] = path;
      std::int32_t jump = jumps[entry];
      if (jump < -2) fail(jumps_at, fmt::format("path entry {} has the bad jump {}", entry, jump));
      bool has_child = jump > 0 || jump == -1;
      bool has_sibling = jump >= 0;
      if (has_child && !parent.empty() && elements[entry] < 0)
        fail(jumps_at, fmt::format("property path {} has children (jump {})", path, jump));
      if (has_child) {
        if (has_sibling) pending.push_back({entry + static_cast<std::uint64_t>(jump), parent, depth});
        if (++depth > tarven_utils::kMaxNestingDepth)
          fail(jumps_at, fmt::format("paths nest deeper than {} levels", tarven_utils::kMaxNestingDepth));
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
std::vector<SpecEntry> read_specs(ByteReader in, CrateFile& file) {
  auto count = in.read<std::uint64_t>("spec count");
  file.spec_paths_at = in.here();
  auto paths = unsigned_ints(in, count, "spec paths");
  Where sets_at = in.here();
  auto sets = unsigned_ints(in, count, "spec field sets");
  file.spec_types_at = in.here();
  auto types = unsigned_ints(in, count, "spec types");
  std::vector<SpecEntry> specs;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (paths[i] >= file.paths.size())
      fail(file.spec_paths_at, fmt::format("spec {} names path {} of {}", i, paths[i], file.paths.size()));
    if (sets[i] >= file.field_sets.size() || (sets[i] > 0 && file.field_sets[sets[i] - 1] != kFieldSetEnd))
      fail(sets_at, fmt::format("spec {} names field set {}, which does not start a set", i, sets[i]));
    specs.push_back({paths[i], sets[i], types[i]});
  }
  return specs;
}

}  // namespace

const std::string& CrateFile::token(std::uint64_t index, Where where) const {
  if (index >= tokens.size()) fail(where, fmt::format("token index {} of {}", index, tokens.size()));
  return tokens[index];
}

const std::string& CrateFile::string(std::uint64_t index, Where where) const {
  if (index >= strings.size()) fail(where, fmt::format("string index {} of {}", index, strings.size()));
  return tokens[strings[index]];
}

const std::string& CrateFile::path(std::uint64_t index, Where where) const {
  if (index >= paths.size()) fail(where, fmt::format("path index {} of {}", index, paths.size()));
  return paths[index];
}

CrateFile read_crate_file(std::string_view bytes) {
  auto [version, toc] = read_bootstrap(bytes);
  Sections sections(bytes, toc);
  CrateFile file;
  file.version = version;
  file.tokens = read_tokens(sections.reader("TOKENS"));
  file.strings = read_strings(sections.reader("STRINGS"), file.tokens.size());
  file.fields = read_fields(sections.reader("FIELDS"), file.tokens.size(), file.field_reps_at);
  file.field_sets = read_field_sets(sections.reader("FIELDSETS"), file.fields.size());
  file.paths = read_paths(sections.reader("PATHS"), file.tokens, bytes.size());
  file.specs = read_specs(sections.reader("SPECS"), file);
  return file;
}

}  // namespace usd::crate
