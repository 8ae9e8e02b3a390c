#include "crate_values.hpp"

#include <fmt/format.h>

#include <Eigen/Core>
#include <algorithm>
#include <array>
#include <bit>

#include "crate_compression.hpp"
#include "usd/usda_reader.hpp"

namespace usd::crate {
namespace {

// USDC file format, "Value Representations": bit 63 array, 62 inlined, 61 compressed,
// bits 48-55 the type, the low 48 bits an inlined value or a file offset.
constexpr std::uint64_t kArrayBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kInlinedBit = std::uint64_t{1} << 62;
constexpr std::uint64_t kCompressedBit = std::uint64_t{1} << 61;
constexpr std::uint64_t kPayloadMask = (std::uint64_t{1} << 48) - 1;
/// Shorter arrays are never compressed.
constexpr std::uint64_t kMinCompressedArray = 16;

enum class Scalar { None, Bool, Uchar, Int, Uint, Int64, Uint64, Half, Float, Double, String, Token, Asset };

struct TypeInfo {
  std::string_view name;
  Scalar scalar = Scalar::None;
  /// Components of a vector or quaternion, rows of a matrix (rows × rows components).
  int width = 1;
  int rows = 0;
  bool quaternion = false;
};

// USDC file format, "Value Types > Type Table": the type numbers 1 to 30.
constexpr std::array<TypeInfo, 31> kTypes{{
    {},
    {"bool", Scalar::Bool},
    {"uchar", Scalar::Uchar},
    {"int", Scalar::Int},
    {"uint", Scalar::Uint},
    {"int64", Scalar::Int64},
    {"uint64", Scalar::Uint64},
    {"half", Scalar::Half},
    {"float", Scalar::Float},
    {"double", Scalar::Double},
    {"string", Scalar::String},
    {"token", Scalar::Token},
    {"asset", Scalar::Asset},
    {"matrix2d", Scalar::Double, 2, 2},
    {"matrix3d", Scalar::Double, 3, 3},
    {"matrix4d", Scalar::Double, 4, 4},
    {"quatd", Scalar::Double, 4, 0, true},
    {"quatf", Scalar::Float, 4, 0, true},
    {"quath", Scalar::Half, 4, 0, true},
    {"double2", Scalar::Double, 2},
    {"float2", Scalar::Float, 2},
    {"half2", Scalar::Half, 2},
    {"int2", Scalar::Int, 2},
    {"double3", Scalar::Double, 3},
    {"float3", Scalar::Float, 3},
    {"half3", Scalar::Half, 3},
    {"int3", Scalar::Int, 3},
    {"double4", Scalar::Double, 4},
    {"float4", Scalar::Float, 4},
    {"half4", Scalar::Half, 4},
    {"int4", Scalar::Int, 4},
}};

enum Type : unsigned {
  kDictionary = 31,
  kTokenListOp = 32,
  kStringListOp = 33,
  kPathListOp = 34,
  kReferenceListOp = 35,
  kPathVector = 40,
  kTokenVector = 41,
  kSpecifier = 42,
  kPermission = 43,
  kVariability = 44,
  kVariantSelectionMap = 45,
  kTimeSamples = 46,
  kPayload = 47,
  kDoubleVector = 48,
  kLayerOffsetVector = 49,
  kStringVector = 50,
  kValueBlock = 51,
  kValue = 52,
  kUnregisteredValue = 53,
  kPayloadListOp = 55,
  // From version 0.9.0.
  kTimeCode = 56,
};

std::uint64_t scalar_size(Scalar scalar) {
  switch (scalar) {
    case Scalar::Bool:
    case Scalar::Uchar:
      return 1;
    case Scalar::Half:
      return 2;
    case Scalar::Int:
    case Scalar::Uint:
    case Scalar::Float:
    case Scalar::String:
    case Scalar::Token:
    case Scalar::Asset:
      return 4;
    case Scalar::Int64:
    case Scalar::Uint64:
    case Scalar::Double:
      return 8;
    case Scalar::None:
      break;
  }
  return 0;
}

double from_half(std::uint16_t bits) { return static_cast<float>(std::bit_cast<Eigen::half>(bits)); }

const TypeInfo* base_type(unsigned type) { return type > 0 && type < kTypes.size() ? &kTypes[type] : nullptr; }

Value unsupported(unsigned type) { return Value{"", Unknown{fmt::format("<unsupported crate value type {}>", type)}}; }

std::string enum_name(unsigned type, std::uint64_t value, Where where) {
  static constexpr std::array<std::string_view, 3> kSpecifiers{"def", "over", "class"};
  static constexpr std::array<std::string_view, 2> kPermissions{"public", "private"};
  static constexpr std::array<std::string_view, 2> kVariabilities{"varying", "uniform"};
  if (type == kSpecifier && value < kSpecifiers.size()) return std::string(kSpecifiers[value]);
  if (type == kPermission && value < kPermissions.size()) return std::string(kPermissions[value]);
  if (type == kVariability && value < kVariabilities.size()) return std::string(kVariabilities[value]);
  fail(where, fmt::format("enum value {} of type {} is out of range", value, type));
}

std::string_view enum_type_name(unsigned type) {
  return type == kSpecifier ? "specifier" : type == kPermission ? "permission" : "variability";
}

/// One scalar at the cursor, as a component of a vector, quaternion or matrix.
double component(ByteReader& in, Scalar scalar) {
  switch (scalar) {
    case Scalar::Half:
      return from_half(in.read<std::uint16_t>("half"));
    case Scalar::Float:
      return in.read<float>("float");
    case Scalar::Int:
      return in.read<std::int32_t>("int");
    default:
      return in.read<double>("double");
  }
}

/// Components of one vector, quaternion (stored imaginary part first, reordered to
/// w, x, y, z) or matrix (row by row).
void tuple_components(ByteReader& in, const TypeInfo& info, std::vector<double>& out) {
  int count = info.rows > 0 ? info.rows * info.rows : info.width;
  std::size_t first = out.size();
  for (int i = 0; i < count; ++i) out.push_back(component(in, info.scalar));
  if (info.quaternion) std::rotate(out.begin() + first, out.begin() + first + 3, out.end());
}

}  // namespace

ValueReader::ValueReader(std::string_view bytes, const CrateFile& file)
    : in_(bytes, "VALUES", 0, bytes.size(), "the file"),
      file_(file),
      budget_(64 * bytes.size() + (std::uint64_t{1} << 20)),
      text_budget_(64 * bytes.size() + (std::uint64_t{1} << 20)) {}

void ValueReader::spend(std::uint64_t items, Where where) {
  if (items > budget_) fail(where, fmt::format("{} more values expand beyond what the file can hold", items));
  budget_ -= items;
}

const std::string& ValueReader::charged(const std::string& text, Where where) {
  if (text.size() > text_budget_)
    fail(where, fmt::format("a text of {} bytes makes the value texts longer than the file can hold", text.size()));
  text_budget_ -= text.size();
  return text;
}

const std::string& ValueReader::token_text(std::uint64_t index, Where where) {
  return charged(file_.token(index, where), where);
}
const std::string& ValueReader::string_text(std::uint64_t index, Where where) {
  return charged(file_.string(index, where), where);
}
const std::string& ValueReader::path_text(std::uint64_t index, Where where) {
  return charged(file_.path(index, where), where);
}

std::string ValueReader::read_token() {
  Where at = in_.here();
  return token_text(in_.read<std::uint32_t>("token index"), at);
}
std::string ValueReader::read_string() {
  Where at = in_.here();
  return string_text(in_.read<std::uint32_t>("string index"), at);
}
std::string ValueReader::read_path() {
  Where at = in_.here();
  return path_text(in_.read<std::uint32_t>("path index"), at);
}

Value ValueReader::read_field(std::size_t index) {
  Where at = file_.field_reps_at;
  return read(file_.fields.at(index).value_rep, at, 0);
}

Value ValueReader::read(std::uint64_t rep, Where rep_at, std::size_t depth) {
  if (depth > kMaxValueNesting) fail(rep_at, fmt::format("values nest deeper than {} levels", kMaxValueNesting));
  spend(1, rep_at);
  unsigned type = static_cast<unsigned>((rep >> 48) & 0xFF);
  std::uint64_t payload = rep & kPayloadMask;
  if (rep & kInlinedBit) return inlined(type, payload, rep_at);
  if ((rep & kArrayBit) && !base_type(type) && type != kTimeCode) return unsupported(type);
  std::uint64_t saved = in_.position();
  Value value;
  if (payload > in_.size())
    fail(rep_at, fmt::format("value rep {:#018x} points at byte {}, outside the file of {} bytes", rep, payload,
                             in_.size()));
  if (rep & kArrayBit) {
    // USDC file format, "Value Representations > Array Offset Types": offset 0 is an
    // empty array.
    if (payload != 0) in_.seek(payload, "array");
    value = array(type, (rep & kCompressedBit) != 0, payload == 0);
  } else {
    in_.seek(payload, "value");
    value = at_offset(type, depth);
  }
  in_.seek(saved, "value");
  return value;
}

// USDC file format, "Value Representations > Inlined Types": values of 32 bits or fewer
// in the low bits; 64-bit integers and doubles that fit 32 bits (a double as a float);
// string, token and asset indices; enums; vectors as int8 components and matrices as
// their int8 diagonal, one byte each from the lowest; the empty dictionary.
Value ValueReader::inlined(unsigned type, std::uint64_t payload, Where rep_at) {
  auto low32 = static_cast<std::uint32_t>(payload);
  if (const TypeInfo* info = base_type(type)) {
    std::string name(info->name);
    if (info->width > 1 || info->rows > 0) {
      if (info->quaternion) fail(rep_at, fmt::format("type {} ({}) cannot be inlined", type, name));
      int count = info->rows > 0 ? info->rows * info->rows : info->width;
      Tuple tuple{std::vector<double>(count, 0.0)};
      for (int i = 0; i < (info->rows > 0 ? info->rows : info->width); ++i) {
        double component = static_cast<std::int8_t>((payload >> (8 * i)) & 0xFF);
        tuple.components[info->rows > 0 ? i * info->rows + i : i] = component;
      }
      return Value{name, std::move(tuple)};
    }
    switch (info->scalar) {
      case Scalar::Bool:
        return Value{name, payload != 0};
      case Scalar::Uchar:
        return Value{name, std::uint64_t{payload & 0xFF}};
      case Scalar::Int:
      case Scalar::Int64:
        return Value{name, std::int64_t{static_cast<std::int32_t>(low32)}};
      case Scalar::Uint:
      case Scalar::Uint64:
        return Value{name, std::uint64_t{low32}};
      case Scalar::Half:
        return Value{name, from_half(static_cast<std::uint16_t>(low32))};
      case Scalar::Float:
      case Scalar::Double:
        return Value{name, static_cast<double>(std::bit_cast<float>(low32))};
      case Scalar::String:
        return Value{name, string_text(low32, rep_at)};
      case Scalar::Token:
        return Value{name, token_text(low32, rep_at)};
      case Scalar::Asset:
        return Value{name, AssetPath{token_text(low32, rep_at)}};
      case Scalar::None:
        break;
    }
  }
  switch (type) {
    case kDictionary:
      return Value{"dictionary", Dictionary{}};
    case kSpecifier:
    case kPermission:
    case kVariability:
      return Value{std::string(enum_type_name(type)), enum_name(type, payload, rep_at)};
    case kValueBlock:
      return Value{"", std::monostate{}};
    case kTimeCode:
      return Value{"timecode", static_cast<double>(std::bit_cast<float>(low32))};
    default:
      break;
  }
  return unsupported(type);
}

// USDC file format, "Value Representations > Singular Offset Types" and "Value Types":
// the value stored at the rep's offset.
Value ValueReader::at_offset(unsigned type, std::size_t depth) {
  if (const TypeInfo* info = base_type(type)) {
    std::string name(info->name);
    if (info->width > 1 || info->rows > 0) {
      Tuple tuple;
      tuple_components(in_, *info, tuple.components);
      return Value{name, std::move(tuple)};
    }
    switch (info->scalar) {
      case Scalar::Bool:
        return Value{name, in_.read<std::uint8_t>("bool") != 0};
      case Scalar::Uchar:
        return Value{name, std::uint64_t{in_.read<std::uint8_t>("uchar")}};
      case Scalar::Int:
        return Value{name, std::int64_t{in_.read<std::int32_t>("int")}};
      case Scalar::Uint:
        return Value{name, std::uint64_t{in_.read<std::uint32_t>("uint")}};
      case Scalar::Int64:
        return Value{name, in_.read<std::int64_t>("int64")};
      case Scalar::Uint64:
        return Value{name, in_.read<std::uint64_t>("uint64")};
      case Scalar::Half:
      case Scalar::Float:
      case Scalar::Double:
        return Value{name, component(in_, info->scalar)};
      case Scalar::String:
        return Value{name, read_string()};
      case Scalar::Token:
        return Value{name, read_token()};
      case Scalar::Asset:
        return Value{name, AssetPath{read_token()}};
      case Scalar::None:
        break;
    }
  }
  auto vector = [&](std::uint64_t item_size, auto item) {
    Where at = in_.here();
    auto count = in_.read_count(item_size, "vector");
    spend(count, at);
    std::vector<decltype(item())> out;
    out.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) out.push_back(item());
    return out;
  };
  auto token = [&] { return read_token(); };
  auto string = [&] { return read_string(); };
  auto path = [&] { return read_path(); };
  switch (type) {
    case kDictionary:
      return Value{"dictionary", dictionary(depth)};
    case kTokenListOp:
      return Value{"SdfTokenListOp", list_op<std::string>(token)};
    case kStringListOp:
      return Value{"SdfStringListOp", list_op<std::string>(string)};
    case kPathListOp:
      return Value{"SdfPathListOp", list_op<std::string>(path)};
    case kReferenceListOp:
      return Value{"SdfReferenceListOp", list_op<CompositionArc>([&] { return arc(true, depth); })};
    case kPayloadListOp:
      return Value{"SdfPayloadListOp", list_op<CompositionArc>([&] { return arc(false, depth); })};
    case kPayload: {
      // A single payload of older files is the explicit list of that one payload.
      ListOp<CompositionArc> op;
      op.is_explicit = true;
      op.explicit_items.push_back(arc(false, depth));
      return Value{"SdfPayloadListOp", std::move(op)};
    }
    case kPathVector:
      return Value{"SdfPathVector", vector(4, path)};
    case kTokenVector:
      return Value{"token[]", vector(4, token)};
    case kStringVector:
      return Value{"string[]", vector(4, string)};
    case kDoubleVector:
      return Value{"double[]", vector(8, [&] { return in_.read<double>("double"); })};
    case kLayerOffsetVector: {
      TupleArray offsets{2, {}};
      for (auto [offset, scale] : vector(16, [&] {
             double offset = in_.read<double>("layer offset");
             return std::pair{offset, in_.read<double>("layer scale")};
           })) {
        offsets.components.push_back(offset);
        offsets.components.push_back(scale);
      }
      return Value{"SdfLayerOffset[]", std::move(offsets)};
    }
    case kVariantSelectionMap: {
      Where at = in_.here();
      auto count = in_.read_count(8, "variant selection");
      spend(count, at);
      Dictionary selections;
      for (std::uint64_t i = 0; i < count; ++i) {
        std::string set = read_string();
        selections.entries.insert_or_assign(set, Value{"string", read_string()});
      }
      return Value{"SdfVariantSelectionMap", std::move(selections)};
    }
    case kTimeSamples:
      return time_samples(depth);
    case kValue:
      return nested(depth);
    case kUnregisteredValue: {
      Value inner = nested(depth);
      const std::string* text = inner.get<std::string>();
      return Value{"", Unknown{text ? *text : inner.render_data()}};
    }
    case kTimeCode:
      return Value{"timecode", in_.read<double>("timecode")};
    case kSpecifier:
    case kPermission:
    case kVariability: {
      Where at = in_.here();
      return Value{std::string(enum_type_name(type)), enum_name(type, in_.read<std::int32_t>("enum"), at)};
    }
    case kValueBlock:
      return Value{"", std::monostate{}};
    default:
      break;
  }
  return unsupported(type);
}

// USDC file format, "Value Representations > Array Offset Types": from version 0.7.0 a
// uint64 count, then the elements. "Compressed Integer Arrays": (u)int and (u)int64
// arrays of 16 elements or more hold compressed integers. "Compressed Floating Point
// Arrays": half, float and double arrays of 16 or more hold a code byte, 'i' for the
// values as compressed int32, 't' for a uint32 table size, the table, then compressed
// uint32 table indices. Timecode arrays (0.9.0) hold doubles.
Value ValueReader::array(unsigned type, bool compressed, bool empty) {
  const TypeInfo& info = type == kTimeCode ? TypeInfo{"timecode", Scalar::Double} : kTypes[type];
  std::string name = std::string(info.name) + "[]";
  std::uint64_t item_size = scalar_size(info.scalar) * (info.rows > 0 ? info.rows * info.rows : info.width);
  Where at = in_.here();
  std::uint64_t count = 0;
  if (!empty) count = compressed ? in_.read<std::uint64_t>("array count") : in_.read_count(item_size, "array");
  bool integral = info.scalar == Scalar::Int || info.scalar == Scalar::Uint || info.scalar == Scalar::Int64 ||
                  info.scalar == Scalar::Uint64;
  bool real = info.scalar == Scalar::Half || info.scalar == Scalar::Float || info.scalar == Scalar::Double;
  if (compressed && type != kTimeCode && count >= kMinCompressedArray && info.width == 1 && info.rows == 0 &&
      (integral || real)) {
    // The compressed run checks the count against its data before anything is decoded.
    if (integral) {
      int width = info.scalar == Scalar::Int || info.scalar == Scalar::Uint ? 4 : 8;
      auto values = read_compressed_ints(in_, count, width, "array");
      spend(count, at);
      if (info.scalar == Scalar::Int || info.scalar == Scalar::Int64) return Value{name, std::move(values)};
      std::vector<std::uint64_t> out;
      for (std::int64_t v : values)
        out.push_back(width == 4 ? std::uint64_t{static_cast<std::uint32_t>(v)} : static_cast<std::uint64_t>(v));
      return Value{name, std::move(out)};
    }
    std::vector<double> out;
    Where code_at = in_.here();
    auto code = in_.read<char>("array code");
    if (code == 'i') {
      for (std::int64_t v : read_compressed_ints(in_, count, 4, "array")) out.push_back(static_cast<double>(v));
    } else if (code == 't') {
      Where table_at = in_.here();
      auto table_size = in_.read<std::uint32_t>("array table size");
      if (table_size > in_.remaining() / item_size) {
        fail(table_at, fmt::format("array table of {} values runs past the end of the file ({} bytes left)",
                                   table_size, in_.remaining()));
      }
      std::vector<double> table;
      for (std::uint32_t i = 0; i < table_size; ++i) table.push_back(component(in_, info.scalar));
      Where indices_at = in_.here();
      for (std::int64_t index : read_compressed_ints(in_, count, 4, "array table indices")) {
        auto entry = static_cast<std::uint32_t>(index);
        if (entry >= table.size()) fail(indices_at, fmt::format("array table index {} of {}", entry, table.size()));
        out.push_back(table[entry]);
      }
    } else {
      fail(code_at, fmt::format("unknown float array code {}", static_cast<int>(code)));
    }
    spend(count, at);
    return Value{name, std::move(out)};
  }
  if (compressed && count > in_.remaining() / std::max<std::uint64_t>(item_size, 1))
    fail(at, fmt::format("array count {} exceeds the file ({} bytes left)", count, in_.remaining()));
  spend(count, at);
  if (info.width > 1 || info.rows > 0) {
    TupleArray out{static_cast<std::size_t>(info.rows > 0 ? info.rows * info.rows : info.width), {}};
    out.components.reserve(count * out.width);
    for (std::uint64_t i = 0; i < count; ++i) tuple_components(in_, info, out.components);
    return Value{name, std::move(out)};
  }
  auto each = [&](auto item) {
    std::vector<decltype(item())> out;
    out.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) out.push_back(item());
    return out;
  };
  switch (info.scalar) {
    case Scalar::Bool: {
      BoolArray out;
      for (std::uint64_t i = 0; i < count; ++i) out.items.push_back(in_.read<std::uint8_t>("bool") != 0);
      return Value{name, std::move(out)};
    }
    case Scalar::Int:
      return Value{name, each([&] { return std::int64_t{in_.read<std::int32_t>("int")}; })};
    case Scalar::Int64:
      return Value{name, each([&] { return in_.read<std::int64_t>("int64"); })};
    case Scalar::Uchar:
      return Value{name, each([&] { return std::uint64_t{in_.read<std::uint8_t>("uchar")}; })};
    case Scalar::Uint:
      return Value{name, each([&] { return std::uint64_t{in_.read<std::uint32_t>("uint")}; })};
    case Scalar::Uint64:
      return Value{name, each([&] { return in_.read<std::uint64_t>("uint64"); })};
    case Scalar::Half:
    case Scalar::Float:
    case Scalar::Double:
      return Value{name, each([&] { return component(in_, info.scalar); })};
    case Scalar::String:
      return Value{name, each([&] { return read_string(); })};
    case Scalar::Token:
      return Value{name, each([&] { return read_token(); })};
    case Scalar::Asset:
      return Value{name, each([&] { return AssetPath{read_token()}; })};
    case Scalar::None:
      break;
  }
  return unsupported(type);
}

// USDC file format, "Base Types > Value" and the dictionaries and time samples that hold
// values: an int64 offset, counted from the offset's own position, to a further value
// rep. A writer stores the value's data first and its rep last, so what follows the rep
// is the next item: the cursor is left after it.
Value ValueReader::nested(std::size_t depth) {
  Where at = in_.here();
  auto offset = in_.read<std::int64_t>("value offset");
  std::int64_t target = 0;
  if (__builtin_add_overflow(static_cast<std::int64_t>(at.offset), offset, &target) || target < 0 ||
      static_cast<std::uint64_t>(target) > in_.size()) {
    fail(at, fmt::format("value offset {} leads outside the file of {} bytes", offset, in_.size()));
  }
  in_.seek(static_cast<std::uint64_t>(target), "nested value");
  Where rep_at = in_.here();
  auto rep = in_.read<std::uint64_t>("nested value rep");
  return read(rep, rep_at, depth + 1);
}

// USDC file format, "Other Types > Dictionary": a uint64 count, then per entry a string
// index for the key and the value as a nested value (offset, data, rep).
Dictionary ValueReader::dictionary(std::size_t depth) {
  Where at = in_.here();
  auto count = in_.read_count(12, "dictionary entry");
  spend(count, at);
  Dictionary out;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string key = read_string();
    out.entries.insert_or_assign(std::move(key), nested(depth));
  }
  return out;
}

// USDC file format, "Other Types > References" and "Base Types > Payload": an asset path
// string index, a prim path index, the layer offset's two doubles (a payload's only from
// 0.8.0), and for a reference its custom data dictionary, which is not kept.
CompositionArc ValueReader::arc(bool is_reference, std::size_t depth) {
  CompositionArc arc;
  arc.asset_path = read_string();
  arc.prim_path = read_path();
  if (is_reference || file_.version.at_least(0, 8, 0)) {
    arc.layer_offset.offset = in_.read<double>("arc offset");
    arc.layer_offset.scale = in_.read<double>("arc scale");
  }
  if (is_reference) dictionary(depth + 1);
  return arc;
}

// USDC file format, "Other Types > ListOp": a flag byte (bit 0 explicit, then has
// explicit, added, deleted, ordered, prepended and appended items), then the explicit,
// added, prepended, appended, deleted and ordered lists present, each a uint64 count and
// its items.
template <class T, class Item>
ListOp<T> ValueReader::list_op(Item item) {
  auto flags = in_.read<std::uint8_t>("list op flags");
  ListOp<T> op;
  op.is_explicit = (flags & 1u) != 0;
  auto items = [&](unsigned bit, std::vector<T>& out) {
    if ((flags & bit) == 0) return;
    Where at = in_.here();
    auto count = in_.read_count(4, "list op item");
    spend(count, at);
    for (std::uint64_t i = 0; i < count; ++i) out.push_back(item());
  };
  items(2u, op.explicit_items);
  items(4u, op.added_items);
  items(32u, op.prepended_items);
  items(64u, op.appended_items);
  items(8u, op.deleted_items);
  items(16u, op.ordered_items);
  return op;
}

// USDC file format, "Other Types > TimeSamples": the times as a nested value (an offset
// to their rep, a double vector); after that rep, an int64 offset counted from its own
// position to a uint64 count and the value reps of the samples.
Value ValueReader::time_samples(std::size_t depth) {
  Where times_at = in_.here();
  Value times = nested(depth);
  const auto* list = times.get<std::vector<double>>();
  if (!list) fail(times_at, fmt::format("time sample times are a {}, not doubles", times.type));
  Where at = in_.here();
  auto offset = in_.read<std::int64_t>("time sample values offset");
  std::int64_t target = 0;
  if (__builtin_add_overflow(static_cast<std::int64_t>(at.offset), offset, &target) || target < 0 ||
      static_cast<std::uint64_t>(target) > in_.size()) {
    fail(at, fmt::format("time sample values offset {} leads outside the file of {} bytes", offset, in_.size()));
  }
  in_.seek(static_cast<std::uint64_t>(target), "time sample values");
  Where count_at = in_.here();
  auto count = in_.read_count(8, "time sample");
  if (count != list->size()) fail(count_at, fmt::format("{} time samples have {} times", count, list->size()));
  for (std::uint64_t i = 0; i < count; ++i) {
    Where rep_at = in_.here();
    read(in_.read<std::uint64_t>("time sample rep"), rep_at, depth + 1);
  }
  return Value{"timeSamples", TimeSamples{count}};
}

}  // namespace usd::crate
