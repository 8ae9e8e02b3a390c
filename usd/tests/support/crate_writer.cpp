/*
 * Serializes a Layer into the bytes of a binary usdc file for tests. Values are written first,
 * each reduced to a 64-bit rep that holds either the value itself or the file offset of its data.
 * Meanwhile tokens, strings, paths, fields and field sets collect in tables, which become the
 * sections once every spec has been visited. The table of contents follows the sections, and the
 * header at the front is filled in last. The free functions supply the packing of reps, the
 * integer coding and the splitting of paths.
 */
#include "crate_writer.hpp"

#include <gtest/gtest.h>
#include <lz4.h>

#include <Eigen/Core>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

#include "usd/value_type.hpp"

namespace usd::testing {
namespace {

// The top bits of a rep are flags, the type number starts at bit 48, and the 48 bits below it are
// the payload.
constexpr std::uint64_t kArray = std::uint64_t{1} << 63;
constexpr std::uint64_t kInlined = std::uint64_t{1} << 62;
constexpr std::uint64_t kCompressed = std::uint64_t{1} << 61;

// The payload must fit in 48 bits, or it would spill into the type. For example, rep(11, kInlined,
// 3) is 0x400B000000000003: an inlined value of type 11 with payload 3.
std::uint64_t rep(unsigned type, std::uint64_t flags, std::uint64_t payload) {
  return flags | (std::uint64_t{type} << 48) | payload;
}

// Appends the raw bytes of the value in the machine's byte order. The type of the argument sets
// the width in the file, hence the explicit casts at the calls.
template <class T>
void put(std::string& out, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

// Gives one zero byte followed by a single LZ4 block.
std::string lz4(const std::string& data) {
  std::string out(1, '\0');
  // LZ4_compressBound is the worst case for this input size, so the block has room; it is cut to
  // the bytes really used below.
  std::string block(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(data.size()))), '\0');
  int size =
      LZ4_compress_default(data.data(), block.data(), static_cast<int>(data.size()), static_cast<int>(block.size()));
  return out + block.substr(0, static_cast<std::size_t>(size));
}

/// Delta coding of integers of `width` bytes: the most common delta, 2-bit codes, deltas.
std::string compressed_ints(const std::vector<std::int64_t>& values, int width) {
  std::vector<std::int64_t> deltas;
  std::int64_t previous = 0;
  for (std::int64_t value : values) {
    // With width 4 the difference wraps modulo 2^32, which keeps it within 32 bits. The values 0,
    // 0xFFFFFFFF, 1 give the deltas 0, -1, 2, and adding them up with the same wrapping restores
    // the values.
    deltas.push_back(width == 4 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(value - previous))
                                : value - previous);
    previous = value;
  }
  // A sorted map with the strict comparison below makes the smallest delta win a tie, so equal
  // input gives equal bytes.
  std::map<std::int64_t, int> counts;
  for (std::int64_t delta : deltas) ++counts[delta];
  std::int64_t common = 0;
  int best = 0;
  for (auto [delta, count] : counts) {
    if (count > best) common = delta, best = count;
  }
  std::string encoded;
  if (width == 4)
    put(encoded, static_cast<std::int32_t>(common));
  else
    put(encoded, common);
  // Four codes share a byte, the first in the lowest bits, and the size is rounded up. The values
  // 5, 6, 7, 10 have the deltas 5, 1, 1, 3 with 1 most common, so the codes are 1, 0, 0, 1, packed
  // as 0x41, and the tail holds the bytes 5 and 3.
  std::string codes((values.size() + 3) / 4, '\0');
  std::string tail;
  // The narrowest stored delta: codes 1, 2 and 3 mean 8, 16 and 32 bits for width 4, and 16, 32
  // and 64 bits for width 8.
  int small = width == 4 ? 8 : 16;
  for (std::size_t i = 0; i < deltas.size(); ++i) {
    std::int64_t d = deltas[i];
    unsigned code = 0;
    // The most common delta keeps code 0 and adds nothing to the tail.
    if (d != common) {
      auto fits = [&](int bits) {
        return d >= -(std::int64_t{1} << (bits - 1)) && d < (std::int64_t{1} << (bits - 1));
      };
      if (fits(small))
        code = 1;
      else if (fits(small * 2))
        code = 2;
      else
        code = 3;
      int bits = small << (code - 1);
      if (bits == 8) put(tail, static_cast<std::int8_t>(d));
      if (bits == 16) put(tail, static_cast<std::int16_t>(d));
      if (bits == 32) put(tail, static_cast<std::int32_t>(d));
      if (bits == 64) put(tail, d);
    }
    codes[i / 4] = static_cast<char>(codes[i / 4] | (code << (2 * (i % 4))));
  }
  std::string blob = lz4(encoded + codes + tail);
  std::string out;
  // The compressed size comes first so that a reader knows where the block ends. The number of
  // values is not stored here; callers write it or it follows from another count.
  put(out, static_cast<std::uint64_t>(blob.size()));
  return out + blob;
}

// Widening to 64 bits keeps large values such as 0xFFFFFFFF positive until the delta step wraps
// them.
std::string compressed_uints(const std::vector<std::uint32_t>& values) {
  return compressed_ints(std::vector<std::int64_t>(values.begin(), values.end()), 4);
}

/// Splits a path into its parent and last element ("/A.b" gives "/A" and ".b").
std::pair<std::string, std::string> split_path(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::size_t brace = path.rfind('}');
  // Searching for the dot from the last separator skips dots inside a variant selection. In
  // /A{v=a.b}C the search starts at the closing brace, finds none, and the split gives /A{v=a.b}
  // and C.
  std::size_t last = (brace != std::string::npos && brace > slash) ? brace : slash;
  std::size_t dot = path.find('.', last);
  if (dot != std::string::npos) return {path.substr(0, dot), path.substr(dot)};
  if (path.ends_with('}')) {
    std::size_t open = path.rfind('{');
    return {path.substr(0, open), path.substr(open)};
  }
  if (last == brace && brace != std::string::npos) return {path.substr(0, brace + 1), path.substr(brace + 1)};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Holds the state of one file while it is written. The interning methods token, string and path
// return indices and add to tables, but never touch out_, so they can be called in the middle of a
// value's data. The write_value family appends data to out_ and returns the rep that refers to it.
// The section methods only read the finished tables.
class Writer {
 public:
  std::string write(const Layer& layer) {
    // Reserves room for the header, so that positions in out_ are already final file offsets.
    out_.assign(88, '\0');
    // Token 0 is taken by the empty string so that no property name gets index 0: paths_section
    // marks properties by negating the index, and zero has no negative.
    token("");
    path("/");
    std::vector<std::uint32_t> spec_paths, spec_sets, spec_types;
    // Specs in path order, so that a layer gives the same bytes however it is held.
    const std::map<std::string, const Spec*> ordered = [&] {
      std::map<std::string, const Spec*> out;
      for (auto& [spec_path, spec] : layer.specs.entries()) out.emplace(std::move(spec_path), spec);
      return out;
    }();
    for (const auto& [spec_path, spec_of_path] : ordered) {
      const Spec& spec = *spec_of_path;
      spec_paths.push_back(path(std::string(spec_path)));
      // Records where this spec's run of field indices starts. A spec without fields points
      // straight at the terminator.
      spec_sets.push_back(static_cast<std::uint32_t>(field_sets_.size()));
      spec_types.push_back(spec_type(spec.type));
      for (const auto& [name, value] : spec.fields) {
        // Taken before the push below, so it is the index of the field about to be added. Fields
        // are not shared between specs.
        field_sets_.push_back(static_cast<std::uint32_t>(fields_.size()));
        // Only the default field asks for array form; in other fields token and string lists are
        // written as vectors.
        fields_.push_back({token(name), write_value(value, name != "default")});
      }
      // Ends the run, since the length of a run is not stored.
      field_sets_.push_back(0xFFFFFFFFu);
    }
    // Every token, string and path must be interned by now, because the sections are built from
    // the tables as they stand.
    std::vector<std::pair<std::string, std::string>> sections{
        {"TOKENS", tokens_section()}, {"STRINGS", strings_section()},
        {"FIELDS", fields_section()}, {"FIELDSETS", field_sets_section()},
        {"PATHS", paths_section()},   {"SPECS", specs_section(spec_paths, spec_sets, spec_types)}};
    std::string toc;
    put(toc, static_cast<std::uint64_t>(sections.size()));
    for (const auto& [name, bytes] : sections) {
      std::string padded = name;
      // Names occupy a fixed 16 bytes, so an entry with its offset and size takes 32.
      padded.resize(16, '\0');
      toc += padded;
      // Must be read before the section's bytes are appended, as it is the section's start.
      put(toc, static_cast<std::int64_t>(out_.size()));
      put(toc, static_cast<std::int64_t>(bytes.size()));
      out_ += bytes;
    }
    std::int64_t toc_offset = static_cast<std::int64_t>(out_.size());
    out_ += toc;
    std::string header = "PXR-USDC";
    // 0.9.0 added timecode values; a file without them stays at 0.8.0.
    header += std::string{0, static_cast<char>(minor_version_), 0, 0, 0, 0, 0, 0};
    put(header, toc_offset);
    // Done last because the version and the position of the table of contents are known only now.
    // The header fills 24 of the 88 reserved bytes, and the rest stay zero.
    out_.replace(0, header.size(), header);
    return out_;
  }

 private:
  std::string out_;
  // Raised by timecode() when a value needs it.
  int minor_version_ = 8;
  std::vector<std::string> tokens_;
  std::map<std::string, std::uint32_t> token_index_;
  // Holds token indices: a string index leads here, and from here to the text in tokens_.
  std::vector<std::uint32_t> strings_;
  std::map<std::string, std::uint32_t> string_index_;
  std::map<std::string, std::uint32_t> path_index_;
  // Pairs of the name's token index and the value's rep.
  std::vector<std::pair<std::uint32_t, std::uint64_t>> fields_;
  // Runs of indices into fields_, one run per spec.
  std::vector<std::uint32_t> field_sets_;

  // Returns the index of the text, adding it on first use. The index is the position in tokens_,
  // so the vector must never be reordered.
  std::uint32_t token(const std::string& text) {
    auto [at, added] = token_index_.try_emplace(text, static_cast<std::uint32_t>(tokens_.size()));
    if (added) tokens_.push_back(text);
    return at->second;
  }
  std::uint32_t string(const std::string& text) {
    auto [at, added] = string_index_.try_emplace(text, static_cast<std::uint32_t>(strings_.size()));
    if (added) strings_.push_back(token(text));
    return at->second;
  }
  std::uint32_t path(const std::string& text) {
    // The empty path (a reference to a default prim) gets an index the tree leaves out.
    if (!text.empty() && text != "/") {
      // The root is its own parent in split_path, so without the check above this recursion would
      // not end. Interning the parent first ensures that paths_section can reach every path from
      // the root.
      auto [parent, element] = split_path(text);
      path(parent);
      // Properties are interned without their dot, while variants keep their braces. The lookup in
      // paths_section must cut the text the same way.
      token(element.starts_with('.') ? element.substr(1) : element);
    }
    return path_index_.try_emplace(text, static_cast<std::uint32_t>(path_index_.size())).first->second;
  }

  static std::uint32_t spec_type(SpecType type) {
    switch (type) {
      case SpecType::Attribute:
        return 1;
      case SpecType::Prim:
        return 6;
      case SpecType::PseudoRoot:
        return 7;
      case SpecType::Relationship:
        return 8;
      case SpecType::Variant:
        return 10;
      case SpecType::VariantSet:
        return 11;
    }
    return 0;
  }

  std::uint64_t here() const { return out_.size(); }

  /// A nested value: an int64 offset, counted from its own position, to the value's rep,
  /// which follows the data that `write` stores and whose rep it returns.
  template <class Write>
  void nested(Write write) {
    // Kept as an index and not a pointer, because write() may make out_ reallocate.
    std::uint64_t slot = here();
    put(out_, std::int64_t{0});
    std::uint64_t value_rep = write();
    // When write() stores nothing, as for an inlined value, the offset is 8, the size of the slot
    // itself.
    auto offset = static_cast<std::int64_t>(here() - slot);
    std::memcpy(out_.data() + slot, &offset, 8);
    put(out_, value_rep);
  }

  // Writes a flag byte, then a count and the items for each list whose bit is set. The item
  // callback must write just its own entry, since the items lie back to back.
  template <class T, class Item>
  std::uint64_t list_op(unsigned type, const ListOp<T>& op, Item item) {
    std::uint64_t at = here();
    std::uint8_t flags = op.is_explicit ? 1 : 0;
    auto mark = [&](const std::vector<T>& items, std::uint8_t bit) {
      // An explicit op marks its list even when it is empty, so "explicitly nothing" is stored as
      // a count of 0.
      if (!items.empty() || (bit == 2 && op.is_explicit)) flags |= bit;
    };
    mark(op.explicit_items, 2);
    mark(op.added_items, 4);
    mark(op.deleted_items, 8);
    mark(op.ordered_items, 16);
    mark(op.prepended_items, 32);
    mark(op.appended_items, 64);
    put(out_, flags);
    auto list = [&](const std::vector<T>& items, std::uint8_t bit) {
      if (!(flags & bit)) return;
      put(out_, static_cast<std::uint64_t>(items.size()));
      for (const T& entry : items) item(entry);
    };
    // The lists are not written in the order of their bits: prepended (32) and appended (64) come
    // before deleted (8) and ordered (16). An op with one deleted and one prepended item has flags
    // 40 and stores the prepended item first.
    list(op.explicit_items, 2);
    list(op.added_items, 4);
    list(op.prepended_items, 32);
    list(op.appended_items, 64);
    list(op.deleted_items, 8);
    list(op.ordered_items, 16);
    return rep(type, 0, at);
  }

  void arc(const CompositionArc& arc, bool is_reference) {
    put(out_, string(arc.asset_path));
    put(out_, path(arc.prim_path));
    put(out_, arc.layer_offset.offset);
    put(out_, arc.layer_offset.scale);
    // References are longer than payloads by this zero, so leaving it out would shift the items
    // that follow.
    if (is_reference) put(out_, std::uint64_t{0});
  }

  static unsigned element_type(ElementKind kind) {
    switch (kind) {
      case ElementKind::Bool:
        return 1;
      case ElementKind::Uchar:
        return 2;
      case ElementKind::Int:
        return 3;
      case ElementKind::Uint:
        return 4;
      case ElementKind::Int64:
        return 5;
      case ElementKind::Uint64:
        return 6;
      case ElementKind::Half:
        return 7;
      case ElementKind::Float:
        return 8;
      case ElementKind::Double:
        return 9;
      case ElementKind::String:
        return 10;
      case ElementKind::Token:
        return 11;
      case ElementKind::Asset:
        return 12;
    }
    return 0;
  }

  // Vector types are numbered in groups of four by width, with double, float, half and int in each
  // group. A float3 gives 19 + 4 * 1 + 1 = 24. Matrices with 2 to 4 rows give 13 to 15, and
  // quaternions 16 to 18.
  static unsigned tuple_type(const ValueType& type, bool quaternion) {
    if (type.rows > 0) return 11 + static_cast<unsigned>(type.rows);
    unsigned column = type.element == ElementKind::Double  ? 0
                      : type.element == ElementKind::Float ? 1
                      : type.element == ElementKind::Half  ? 2
                                                           : 3;
    if (quaternion) return 16 + column;
    return 19 + 4 * static_cast<unsigned>(type.width - 2) + column;
  }

  void component(ElementKind kind, double value) {
    if (kind == ElementKind::Half)
      put(out_, std::bit_cast<std::uint16_t>(Eigen::half(static_cast<float>(value))));
    else if (kind == ElementKind::Float)
      put(out_, static_cast<float>(value));
    else if (kind == ElementKind::Int)
      put(out_, static_cast<std::int32_t>(value));
    else
      put(out_, value);
  }

  void tuple(const ValueType& type, bool quaternion, const double* components, std::size_t count) {
    if (quaternion) {
      // Component 0 goes last, so (1, 0, 0, 0) is written as 0, 0, 0, 1.
      for (int i : {1, 2, 3, 0}) component(type.element, components[i]);
      return;
    }
    for (std::size_t i = 0; i < count; ++i) component(type.element, components[i]);
  }

  // Appends whatever data the value needs and returns its rep. The checks on type names and
  // special holders come before find_value_type, which handles the ordinary types left over. With
  // as_vector, token and string arrays use the vector types instead of the array types.
  std::uint64_t write_value(const Value& value, bool as_vector) {
    const std::string& name = value.type;
    if (value.is_none()) return rep(51, kInlined, 0);
    if (name == "specifier" || name == "variability" || name == "permission") {
      const std::string& text = *value.get<std::string>();
      unsigned type = name == "specifier" ? 42 : name == "variability" ? 44 : 43;
      // Text not named here, such as "def", becomes 0.
      std::uint64_t code = (text == "over" || text == "uniform" || text == "private") ? 1 : text == "class" ? 2 : 0;
      return rep(type, kInlined, code);
    }
    if (const auto* samples = value.get<TimeSamples>()) {
      // The layer keeps the count only: the samples are blocks at times 0, 1, ... The
      // times are a nested value (offset, data, rep); after their rep comes the offset to
      // the sample count and reps.
      std::uint64_t at = here();
      // With two samples the data is: offset 32, count 2, times 0.0 and 1.0, the times' rep at
      // byte 32, offset 8 at byte 40, count 2 at byte 48, then two reps.
      std::vector<double> times(samples->count);
      for (std::size_t i = 0; i < times.size(); ++i) times[i] = static_cast<double>(i);
      nested([&] {
        std::uint64_t times_at = here();
        put(out_, static_cast<std::uint64_t>(times.size()));
        for (double t : times) put(out_, t);
        return rep(48, 0, times_at);
      });
      // The count follows directly, so the distance from this slot is just its own 8 bytes.
      put(out_, std::int64_t{8});
      put(out_, static_cast<std::uint64_t>(times.size()));
      for (std::size_t i = 0; i < times.size(); ++i) put(out_, rep(51, kInlined, 0));
      return rep(46, 0, at);
    }
    if (const auto* dictionary = value.get<Dictionary>()) {
      if (dictionary->entries.empty() && name == "dictionary") return rep(31, kInlined, 0);
      // Selections are plain pairs of string indices without nested values, so they must be
      // handled before the general dictionary.
      if (name == "SdfVariantSelectionMap") {
        std::uint64_t at = here();
        put(out_, static_cast<std::uint64_t>(dictionary->entries.size()));
        for (const auto& [key, entry] : dictionary->entries) {
          put(out_, string(key));
          put(out_, string(*entry.get<std::string>()));
        }
        return rep(45, 0, at);
      }
      // Per entry its key's string index, then the value as a nested value.
      std::uint64_t at = here();
      put(out_, static_cast<std::uint64_t>(dictionary->entries.size()));
      for (const auto& [key, entry] : dictionary->entries) {
        put(out_, string(key));
        // Entries can hold data of any length, dictionaries included; the nested offset lets a
        // reader skip to the rep and on to the next key.
        nested([&] { return write_value(entry, false); });
      }
      return rep(31, 0, at);
    }
    if (const auto* op = value.get<ListOp<std::string>>()) {
      if (name == "SdfTokenListOp") return list_op(32, *op, [&](const std::string& s) { put(out_, token(s)); });
      if (name == "SdfStringListOp") return list_op(33, *op, [&](const std::string& s) { put(out_, string(s)); });
      // A string list op with a name other than the two above is taken to hold paths.
      return list_op(34, *op, [&](const std::string& s) { put(out_, path(s)); });
    }
    if (const auto* op = value.get<ListOp<CompositionArc>>()) {
      bool reference = name == "SdfReferenceListOp";
      return list_op(reference ? 35 : 55, *op, [&](const CompositionArc& a) { arc(a, reference); });
    }
    if (const auto* unknown = value.get<Unknown>()) {
      std::uint64_t at = here();
      nested([&] { return rep(10, kInlined, string(unknown->text)); });
      return rep(53, 0, at);
    }
    if (name == "SdfLayerOffset[]") {
      const auto& offsets = *value.get<TupleArray>();
      std::uint64_t at = here();
      // The components are flat pairs, so the count is half their number.
      put(out_, static_cast<std::uint64_t>(offsets.components.size() / 2));
      for (double c : offsets.components) put(out_, c);
      return rep(49, 0, at);
    }
    if (name == "SdfPathVector") {
      const auto& paths = *value.get<std::vector<std::string>>();
      std::vector<std::uint32_t> indices;
      for (const auto& p : paths) indices.push_back(path(p));
      std::uint64_t at = here();
      put(out_, static_cast<std::uint64_t>(indices.size()));
      for (auto i : indices) put(out_, i);
      return rep(40, 0, at);
    }
    // An empty vector still writes a count of 0, unlike an empty array, which is stored without
    // data.
    if (as_vector && (name == "token[]" || name == "string[]")) {
      const auto& items = *value.get<std::vector<std::string>>();
      std::vector<std::uint32_t> indices;
      for (const auto& s : items) indices.push_back(name == "token[]" ? token(s) : string(s));
      std::uint64_t at = here();
      put(out_, static_cast<std::uint64_t>(indices.size()));
      for (auto i : indices) put(out_, i);
      return rep(name == "token[]" ? 41 : 50, 0, at);
    }
    if (name == "timecode" || name == "timecode[]") return timecode(value);
    auto type = find_value_type(name);
    if (!type) {
      // Marks the test as failed but carries on with an empty value, so the rest of the file is
      // still written.
      ADD_FAILURE() << "the crate writer cannot store " << value.render();
      return rep(51, kInlined, 0);
    }
    bool quaternion = name.starts_with("quat");
    if (type->is_array) return array(*type, quaternion, value);
    if (type->width > 1 || type->rows > 0) return tuple_value(*type, quaternion, value.get<Tuple>()->components);
    return scalar(*type, value);
  }

  /// Type 56: a double at the offset, or an array of doubles.
  std::uint64_t timecode(const Value& value) {
    // max keeps a version that is already higher.
    minor_version_ = std::max(minor_version_, 9);
    std::uint64_t at = here();
    if (const double* time = value.get<double>()) {
      put(out_, *time);
      return rep(56, 0, at);
    }
    const auto& times = *value.get<std::vector<double>>();
    if (times.empty()) return rep(56, kArray, 0);
    put(out_, static_cast<std::uint64_t>(times.size()));
    for (double time : times) put(out_, time);
    return rep(56, kArray, at);
  }

  std::uint64_t tuple_value(const ValueType& type, bool quaternion, const std::vector<double>& c) {
    unsigned crate_type = tuple_type(type, quaternion);
    // True for whole numbers that fit in a signed byte, the only ones that can be inlined below.
    auto small = [](double v) { return v == std::floor(v) && v >= -128 && v <= 127; };
    if (!quaternion && type.rows == 0 && std::all_of(c.begin(), c.end(), small)) {
      std::uint64_t payload = 0;
      // One byte per component, the first lowest: (1, -2, 3) becomes 0x03FE01. The cast to uint8_t
      // stops a negative component from filling the higher bytes with ones.
      for (std::size_t i = 0; i < c.size(); ++i)
        payload |= std::uint64_t{static_cast<std::uint8_t>(static_cast<std::int8_t>(c[i]))} << (8 * i);
      return rep(crate_type, kInlined, payload);
    }
    if (type.rows > 0) {
      // A matrix is inlined when everything off the diagonal is zero and the diagonal is small. A
      // 4x4 identity has the payload 0x01010101.
      bool diagonal = true;
      std::uint64_t payload = 0;
      for (std::size_t r = 0; r < type.rows; ++r) {
        for (std::size_t k = 0; k < type.rows; ++k) {
          double v = c[r * type.rows + k];
          if (r == k) {
            diagonal = diagonal && small(v);
            // The check also guards the cast, which is undefined for values outside the range of a
            // signed byte.
            if (small(v)) payload |= std::uint64_t{static_cast<std::uint8_t>(static_cast<std::int8_t>(v))} << (8 * r);
          } else if (v != 0.0) {
            diagonal = false;
          }
        }
      }
      if (diagonal) return rep(crate_type, kInlined, payload);
    }
    std::uint64_t at = here();
    tuple(type, quaternion, c.data(), c.size());
    return rep(crate_type, 0, at);
  }

  std::uint64_t scalar(const ValueType& type, const Value& value) {
    unsigned crate_type = element_type(type.element);
    if (const bool* b = value.get<bool>()) return rep(crate_type, kInlined, *b ? 1 : 0);
    if (const std::string* s = value.get<std::string>())
      return rep(crate_type, kInlined, type.element == ElementKind::String ? string(*s) : token(*s));
    if (const AssetPath* a = value.get<AssetPath>()) return rep(crate_type, kInlined, token(a->path));
    if (const std::int64_t* i = value.get<std::int64_t>()) {
      // The cast to 32 bits drops the sign extension, which would otherwise overwrite the type and
      // flags: -1 is stored as 0xFFFFFFFF.
      if (*i >= INT32_MIN && *i <= INT32_MAX) return rep(crate_type, kInlined, static_cast<std::uint32_t>(*i));
      std::uint64_t at = here();
      put(out_, *i);
      return rep(crate_type, 0, at);
    }
    if (const std::uint64_t* u = value.get<std::uint64_t>()) {
      if (*u <= UINT32_MAX) return rep(crate_type, kInlined, *u);
      std::uint64_t at = here();
      put(out_, *u);
      return rep(crate_type, 0, at);
    }
    double d = *value.get<double>();
    if (type.element == ElementKind::Half)
      return rep(crate_type, kInlined, std::bit_cast<std::uint16_t>(Eigen::half(static_cast<float>(d))));
    // A double is inlined as a float when nothing is lost: 0.5 fits, while 0.1 takes 8 bytes of
    // data. NaN needs its own test because it never equals itself.
    if (type.element == ElementKind::Float || static_cast<double>(static_cast<float>(d)) == d || std::isnan(d))
      return rep(crate_type, kInlined, std::bit_cast<std::uint32_t>(static_cast<float>(d)));
    std::uint64_t at = here();
    put(out_, d);
    return rep(crate_type, 0, at);
  }

  // Writes a count followed by the elements, and returns a rep with the array flag. Empty arrays
  // store nothing and have payload 0.
  std::uint64_t array(const ValueType& type, bool quaternion, const Value& value) {
    unsigned crate_type = (type.width > 1 || type.rows > 0) ? tuple_type(type, quaternion) : element_type(type.element);
    std::uint64_t at = here();
    auto header = [&](std::size_t count) { put(out_, static_cast<std::uint64_t>(count)); };
    if (const auto* tuples = value.get<TupleArray>()) {
      if (tuples->components.empty()) return rep(crate_type, kArray, 0);
      // The count is in tuples, not in components.
      header(tuples->components.size() / tuples->width);
      for (std::size_t i = 0; i < tuples->components.size(); i += tuples->width)
        tuple(type, quaternion, tuples->components.data() + i, tuples->width);
      return rep(crate_type, kArray, at);
    }
    if (const auto* bools = value.get<BoolArray>()) {
      if (bools->items.empty()) return rep(crate_type, kArray, 0);
      header(bools->items.size());
      for (bool b : bools->items) put(out_, static_cast<std::uint8_t>(b));
      return rep(crate_type, kArray, at);
    }
    if (const auto* strings = value.get<std::vector<std::string>>()) {
      if (strings->empty()) return rep(crate_type, kArray, 0);
      std::vector<std::uint32_t> indices;
      for (const auto& s : *strings) indices.push_back(type.element == ElementKind::String ? string(s) : token(s));
      at = here();
      header(indices.size());
      for (auto i : indices) put(out_, i);
      return rep(crate_type, kArray, at);
    }
    if (const auto* assets = value.get<std::vector<AssetPath>>()) {
      if (assets->empty()) return rep(crate_type, kArray, 0);
      std::vector<std::uint32_t> indices;
      for (const auto& a : *assets) indices.push_back(token(a.path));
      at = here();
      header(indices.size());
      for (auto i : indices) put(out_, i);
      return rep(crate_type, kArray, at);
    }
    std::vector<std::int64_t> ints;
    if (const auto* s = value.get<std::vector<std::int64_t>>()) ints = *s;
    // Values above the signed range wrap to negative ones here, and their 64-bit pattern is kept.
    if (const auto* u = value.get<std::vector<std::uint64_t>>()) ints.assign(u->begin(), u->end());
    const auto* reals = value.get<std::vector<double>>();
    std::size_t count = reals ? reals->size() : ints.size();
    if (count == 0) return rep(crate_type, kArray, 0);
    int width = (type.element == ElementKind::Int64 || type.element == ElementKind::Uint64) ? 8 : 4;
    // Compression starts at 16 elements; byte arrays are always stored plainly.
    bool compressible = type.element != ElementKind::Uchar && count >= 16;
    header(count);
    if (!reals) {
      if (compressible) {
        out_ += compressed_ints(ints, width);
        return rep(crate_type, kArray | kCompressed, at);
      }
      for (std::int64_t i : ints) {
        if (type.element == ElementKind::Uchar)
          put(out_, static_cast<std::uint8_t>(i));
        else if (width == 4)
          put(out_, static_cast<std::int32_t>(i));
        else
          put(out_, i);
      }
      return rep(crate_type, kArray, at);
    }
    if (compressible) {
      // The bound keeps the values within 32 bits, the width they are coded with below.
      bool integral = std::all_of(reals->begin(), reals->end(),
                                  [](double v) { return v == std::floor(v) && std::abs(v) < 2147483648.0; });
      std::vector<double> table = *reals;
      std::sort(table.begin(), table.end());
      table.erase(std::unique(table.begin(), table.end()), table.end());
      // The letter after the count tells a reader which coding follows: i for whole numbers, t for
      // a table with indices. Whole numbers are tried first, even when a table would also do.
      if (integral) {
        out_ += 'i';
        out_ += compressed_ints(std::vector<std::int64_t>(reals->begin(), reals->end()), 4);
        return rep(crate_type, kArray | kCompressed, at);
      }
      // The table is used when values repeat at least four times on average: 16 elements may have
      // up to 4 distinct values.
      if (table.size() * 4 <= count) {
        out_ += 't';
        put(out_, static_cast<std::uint32_t>(table.size()));
        for (double v : table) component(type.element, v);
        std::vector<std::int64_t> indices;
        // The table is sorted and free of duplicates, so lower_bound lands exactly on the value's
        // position.
        for (double v : *reals) indices.push_back(std::lower_bound(table.begin(), table.end(), v) - table.begin());
        out_ += compressed_ints(indices, 4);
        return rep(crate_type, kArray | kCompressed, at);
      }
    }
    // Reals that suit neither coding are stored plainly, and the rep must then lack the compressed
    // flag.
    for (double v : *reals) component(type.element, v);
    return rep(crate_type, kArray, at);
  }

  std::string tokens_section() {
    std::string text;
    // Each token ends with a zero byte, which is what separates them after decompression.
    for (const auto& t : tokens_) text += t + '\0';
    std::string blob = lz4(text);
    std::string out;
    put(out, static_cast<std::uint64_t>(tokens_.size()));
    put(out, static_cast<std::uint64_t>(text.size()));
    put(out, static_cast<std::uint64_t>(blob.size()));
    return out + blob;
  }
  std::string strings_section() {
    std::string out;
    put(out, static_cast<std::uint64_t>(strings_.size()));
    for (auto s : strings_) put(out, s);
    return out;
  }
  std::string fields_section() {
    std::string out;
    put(out, static_cast<std::uint64_t>(fields_.size()));
    std::vector<std::uint32_t> names;
    std::string reps;
    for (auto [name, value] : fields_) {
      // Names and reps are split into two columns that are compressed separately, in the same
      // order.
      names.push_back(name);
      put(reps, value);
    }
    out += compressed_uints(names);
    std::string blob = lz4(reps);
    put(out, static_cast<std::uint64_t>(blob.size()));
    return out + blob;
  }
  std::string field_sets_section() {
    std::string out;
    put(out, static_cast<std::uint64_t>(field_sets_.size()));
    return out + compressed_uints(field_sets_);
  }

  std::string paths_section() {
    // Children of each path, in path order; the tree is written depth first.
    std::map<std::string, std::vector<std::string>> children;
    for (const auto& [text, index] : path_index_) {
      if (text.empty() || text == "/") continue;
      children[split_path(text).first].push_back(text);
    }
    std::vector<std::uint32_t> indices;
    std::vector<std::int64_t> elements, jumps;
    // Counts the node and everything below it, which is the distance from its entry to its next
    // sibling's.
    auto subtree = [&](auto& self, const std::string& node) -> std::size_t {
      std::size_t size = 1;
      for (const auto& child : children[node]) size += self(self, child);
      return size;
    };
    auto emit = [&](auto& self, const std::string& node, bool has_sibling) -> void {
      std::size_t entry = indices.size();
      indices.push_back(path_index_.at(node));
      std::int64_t element = 0;
      if (node != "/") {
        std::string last = split_path(node).second;
        // A negative index marks a property. Lookup with at() adds nothing, as the token section
        // is already built.
        element =
            last.starts_with('.') ? -static_cast<std::int64_t>(token_index_.at(last.substr(1))) : token_index_.at(last);
      }
      elements.push_back(element);
      jumps.push_back(0);
      // Looking up a leaf inserts an empty list, but references into a std::map stay valid, so
      // kids survives the recursion.
      const auto& kids = children[node];
      bool has_child = !kids.empty();
      // A positive jump means a child comes next and the sibling is that many entries on; 0 means
      // only a sibling, -1 only a child, -2 neither. For /, /A, /A/B, /C the jumps are -1, 2, -2,
      // -2.
      if (has_child && has_sibling)
        jumps[entry] = static_cast<std::int64_t>(subtree(subtree, node));
      else if (has_child)
        jumps[entry] = -1;
      else if (!has_sibling)
        jumps[entry] = -2;
      for (std::size_t i = 0; i < kids.size(); ++i) self(self, kids[i], i + 1 < kids.size());
    };
    emit(emit, "/", false);
    std::string out;
    // The two counts differ when the empty path was interned, since it has an index but no entry
    // in the tree.
    put(out, static_cast<std::uint64_t>(path_index_.size()));
    put(out, static_cast<std::uint64_t>(indices.size()));
    out += compressed_uints(indices);
    out += compressed_ints(elements, 4);
    out += compressed_ints(jumps, 4);
    return out;
  }

  // The three lists run in parallel, one element per spec, and one count serves them all.
  std::string specs_section(const std::vector<std::uint32_t>& paths, const std::vector<std::uint32_t>& sets,
                            const std::vector<std::uint32_t>& types) {
    std::string out;
    put(out, static_cast<std::uint64_t>(paths.size()));
    return out + compressed_uints(paths) + compressed_uints(sets) + compressed_uints(types);
  }
};

}  // namespace

// Uses a new Writer each time, because write() resets out_ but not the tables.
std::string write_usdc(const Layer& layer) { return Writer().write(layer); }

}  // namespace usd::testing
