#include "hand_crate.hpp"

#include <cstring>
#include <vector>

namespace usd::testing {
namespace {

template <class T>
void put(std::string& out, T value) {
  char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  out.append(raw, sizeof(T));
}

template <class T>
void patch(std::string& out, std::uint64_t at, T value) {
  std::memcpy(out.data() + at, &value, sizeof(T));
}

// "Compression > LZ4 Compression": chunk count 0, then one LZ4 block. The block here is
// a single literal-only sequence: a token whose high nibble is the literal length (15
// and then 255-steps for longer runs), then the literals.
std::string lz4_literals(const std::string& raw) {
  std::string out(1, '\0');
  std::size_t n = raw.size();
  if (n < 15) {
    out += static_cast<char>(n << 4);
  } else {
    out += static_cast<char>(0xF0);
    std::size_t rest = n - 15;
    for (; rest >= 255; rest -= 255) out += static_cast<char>(0xFF);
    out += static_cast<char>(rest);
  }
  return out + raw;
}

// "Compression > Integer Compression" with every delta spelt out: common delta 0, every
// code 3 (a 32-bit delta), then the deltas; preceded, as stored, by the uint64 size of
// the LZ4 blob.
std::string ints32(const std::vector<std::int32_t>& values) {
  std::string encoded;
  put(encoded, std::int32_t{0});
  encoded.append((values.size() + 3) / 4, static_cast<char>(0xFF));
  std::int32_t previous = 0;
  for (std::int32_t value : values) {
    put(encoded, value - previous);
    previous = value;
  }
  std::string blob = lz4_literals(encoded);
  std::string out;
  put(out, static_cast<std::uint64_t>(blob.size()));
  return out + blob;
}

// "Value Representations": bit 63 array, 62 inlined, 61 compressed, type in bits 48-55.
constexpr std::uint64_t kArray = std::uint64_t{1} << 63;
constexpr std::uint64_t kInlined = std::uint64_t{1} << 62;
constexpr std::uint64_t kCompressed = std::uint64_t{1} << 61;
std::uint64_t rep(std::uint64_t type, std::uint64_t flags, std::uint64_t payload) {
  return flags | (type << 48) | payload;
}

// "Value Types > Type Table" numbers used here.
enum : std::uint64_t {
  kBool = 1, kInt = 3, kFloat = 8, kDouble = 9, kString = 10, kToken = 11, kQuatf = 17, kVec3f = 24,
  kDictionary = 31, kTokenListOp = 32, kReferenceListOp = 35, kTokenVector = 41, kSpecifier = 42,
  kTimeSamples = 46, kDoubleVector = 48,
};

// Token indices of the tokens section below.
enum : std::int32_t {
  tEmpty, tP, tQ, tb, td, tf, ti, tints, tq, tt, tv, tPrimChildren, tSpecifier, tTypeName, tApiSchemas,
  tReferences, tProperties, tCustomData, tDefault, tTimeSamples, tXform, tBoolType, tIntType, tDoubleType,
  tFloat3Type, tQuatfType, tIntArrayType, tFloatArrayType, tFloatType, tDriveApi, ta, ts, tx, tOther,
};
const char* const kTokens[] = {
    "",           "P",          "Q",          "b",          "d",           "f",           "i",
    "ints",       "q",          "t",          "v",          "primChildren", "specifier",  "typeName",
    "apiSchemas", "references", "properties", "customData", "default",     "timeSamples", "Xform",
    "bool",       "int",        "double",     "float3",     "quatf",       "int[]",       "float[]",
    "float",      "PhysicsDriveAPI:x",        "a",          "s",           "x",           "other.usda",
};
// String indices of the strings section: each names a token.
enum : std::uint32_t { sA, sS, sX, sOther };

}  // namespace

HandCrate hand_written_crate(std::int32_t prim_jump) {
  HandCrate crate;
  std::string& out = crate.bytes;

  // "Preamble > Bootstrap": magic, version 0.8.0 and five unused bytes, the table of
  // contents offset (patched at the end), 64 reserved bytes.
  out += "PXR-USDC";
  out += std::string{0, 8, 0, 0, 0, 0, 0, 0};
  put(out, std::int64_t{0});
  out.append(64, '\0');

  // "Other Types > Quaternions > QuatF": imaginary part first: x 2, y 3, z 4, then w 1.
  std::uint64_t quat_at = out.size();
  for (float c : {2.0f, 3.0f, 4.0f, 1.0f}) put(out, c);

  // "Array Offset Types > Compressed Integer Arrays": count 20, then the compressed run of 10, 11, ..., 29:
  // most common delta 1; codes 01 (an 8-bit delta) for the first value, 00 after; the
  // one 8-bit delta 10.
  crate.int_array = out.size();
  put(out, std::uint64_t{20});
  {
    std::string encoded;
    put(encoded, std::int32_t{1});
    encoded += std::string{0x01, 0, 0, 0, 0};
    put(encoded, std::int8_t{10});
    std::string blob = lz4_literals(encoded);
    put(out, static_cast<std::uint64_t>(blob.size()));
    out += blob;
  }

  // "Array Offset Types > Compressed Floating Point Arrays": count 16, code 't', a table of two floats, then
  // the compressed uint32 table indices 0, 1, 0, 1, ...
  std::uint64_t float_array_at = out.size();
  put(out, std::uint64_t{16});
  out += 't';
  put(out, std::uint32_t{2});
  put(out, 0.25f);
  put(out, 0.5f);
  out += ints32({0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1});

  // "Other Types > ListOp" of references: flags 0x20 (prepended items only), count 1;
  // "Other Types > References": asset string index, prim path index (/Q), layer offset
  // 0 and scale 1, custom data dictionary with no entries.
  std::uint64_t references_at = out.size();
  put(out, std::uint8_t{0x20});
  put(out, std::uint64_t{1});
  put(out, std::uint32_t{sOther});
  put(out, std::uint32_t{10});
  put(out, 0.0);
  put(out, 1.0);
  put(out, std::uint64_t{0});

  // "Other Types > ListOp" of tokens: prepended ["PhysicsDriveAPI:x"].
  std::uint64_t api_at = out.size();
  put(out, std::uint8_t{0x20});
  put(out, std::uint64_t{1});
  put(out, static_cast<std::uint32_t>(tDriveApi));

  // "Other Types > Dictionary": count 2; per entry a key string index, then the value:
  // an int64 offset from the offset itself to the value's rep, here the next 8 bytes:
  // "a" int 1 and "s" string "x", both inlined.
  std::uint64_t dictionary_at = out.size();
  put(out, std::uint64_t{2});
  put(out, std::uint32_t{sA});
  put(out, std::int64_t{8});
  put(out, rep(kInt, kInlined, 1));
  put(out, std::uint32_t{sS});
  put(out, std::int64_t{8});
  put(out, rep(kString, kInlined, sX));

  // "Other Types > TimeSamples": an offset to the times' rep; after that rep an offset
  // to the sample count and the value reps. The times are a double vector (count,
  // doubles).
  std::uint64_t times_at = out.size();
  put(out, std::uint64_t{2});
  put(out, 1.0);
  put(out, 2.0);
  std::uint64_t samples_at = out.size();
  put(out, std::int64_t{8});  // at +0, times rep at +8
  put(out, rep(kDoubleVector, 0, times_at));
  put(out, std::int64_t{8});  // at +16, count at +24
  put(out, std::uint64_t{2});
  put(out, rep(kFloat, kInlined, 0x40400000));  // 3.0f
  put(out, rep(kFloat, kInlined, 0x40800000));  // 4.0f

  // Token vectors: count, then token indices.
  std::uint64_t properties_at = out.size();
  put(out, std::uint64_t{8});
  for (std::int32_t t : {tb, td, tf, ti, tints, tq, tt, tv}) put(out, static_cast<std::uint32_t>(t));
  std::uint64_t children_at = out.size();
  put(out, std::uint64_t{1});
  put(out, static_cast<std::uint32_t>(tP));

  struct Section {
    const char* name;
    std::uint64_t start, size;
  };
  std::vector<Section> sections;
  auto section = [&](const char* name, const std::string& bytes) {
    sections.push_back({name, out.size(), bytes.size()});
    out += bytes;
  };

  // "Sections > Tokens": count, uncompressed size, compressed size, LZ4 of the
  // NUL-ended texts.
  {
    std::string text;
    for (const char* token : kTokens) text += std::string(token) + '\0';
    std::string blob = lz4_literals(text);
    std::string bytes;
    put(bytes, static_cast<std::uint64_t>(std::size(kTokens)));
    put(bytes, static_cast<std::uint64_t>(text.size()));
    put(bytes, static_cast<std::uint64_t>(blob.size()));
    crate.tokens_section = out.size();
    section("TOKENS", bytes + blob);
  }
  // "Sections > Strings": count, token index of each.
  {
    std::string bytes;
    put(bytes, std::uint64_t{4});
    for (std::int32_t t : {ta, ts, tx, tOther}) put(bytes, static_cast<std::uint32_t>(t));
    crate.strings_section = out.size();
    section("STRINGS", bytes);
  }
  // "Sections > Fields": count, compressed name token indices, size and LZ4 of the reps.
  // Reps marked inlined follow "Value Representations > Inlined Types": enums, token
  // indices, a bool, an int32, a double stored as a float, int8 vector components.
  {
    std::vector<std::pair<std::int32_t, std::uint64_t>> fields{
        {tPrimChildren, rep(kTokenVector, 0, children_at)},  // 0
        {tSpecifier, rep(kSpecifier, kInlined, 0)},           // 1: def
        {tTypeName, rep(kToken, kInlined, tXform)},           // 2
        {tApiSchemas, rep(kTokenListOp, 0, api_at)},          // 3
        {tReferences, rep(kReferenceListOp, 0, references_at)},
        {tProperties, rep(kTokenVector, 0, properties_at)},
        {tCustomData, rep(kDictionary, 0, dictionary_at)},
        {tTypeName, rep(kToken, kInlined, tBoolType)},  // 7
        {tDefault, rep(kBool, kInlined, 1)},
        {tTypeName, rep(kToken, kInlined, tIntType)},  // 9
        {tDefault, rep(kInt, kInlined, 0xFFFFFFFD)},    // -3
        {tTypeName, rep(kToken, kInlined, tDoubleType)},  // 11
        {tDefault, rep(kDouble, kInlined, 0x3F000000)},   // 0.5 stored as a float
        {tTypeName, rep(kToken, kInlined, tFloat3Type)},  // 13
        {tDefault, rep(kVec3f, kInlined, 0xFD0201)},      // int8 components 1, 2, -3
        {tTypeName, rep(kToken, kInlined, tQuatfType)},   // 15
        {tDefault, rep(kQuatf, 0, quat_at)},
        {tTypeName, rep(kToken, kInlined, tIntArrayType)},  // 17
        {tDefault, rep(kInt, kArray | kCompressed, crate.int_array)},
        {tTypeName, rep(kToken, kInlined, tFloatArrayType)},  // 19
        {tDefault, rep(kFloat, kArray | kCompressed, float_array_at)},
        {tTypeName, rep(kToken, kInlined, tFloatType)},  // 21
        {tTimeSamples, rep(kTimeSamples, 0, samples_at)},
    };
    std::vector<std::int32_t> names;
    std::string reps;
    for (auto [name, value] : fields) {
      names.push_back(name);
      put(reps, value);
    }
    std::string bytes;
    put(bytes, static_cast<std::uint64_t>(fields.size()));
    bytes += ints32(names);
    std::string blob = lz4_literals(reps);
    put(bytes, static_cast<std::uint64_t>(blob.size()));
    section("FIELDS", bytes + blob);
  }
  // "Sections > Field Sets": count, compressed field indices, each set ended by -1.
  constexpr std::int32_t kEnd = -1;
  {
    std::vector<std::int32_t> sets{0, kEnd,                          // 0: pseudo-root
                                   1, 2, 3, 4, 5, 6, kEnd,           // 2: /P
                                   7, 8, kEnd,   9, 10, kEnd,        // 9: b, 12: i
                                   11, 12, kEnd, 13, 14, kEnd,       // 15: d, 18: v
                                   15, 16, kEnd, 17, 18, kEnd,       // 21: q, 24: ints
                                   19, 20, kEnd, 21, 22, kEnd};      // 27: f, 30: t
    std::string bytes;
    put(bytes, static_cast<std::uint64_t>(sets.size()));
    section("FIELDSETS", bytes + ints32(sets));
  }
  // "Sections > Paths": path count, entry count, then path indices, element tokens
  // (negative for properties) and jumps. Entries: / (child next), /P (child next,
  // sibling /Q 9 entries on), its eight properties (sibling next; the last neither), /Q.
  {
    std::vector<std::int32_t> indices{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::vector<std::int32_t> elements{0, tP, -tb, -td, -tf, -ti, -tints, -tq, -tt, -tv, tQ};
    std::vector<std::int32_t> jumps{-1, prim_jump, 0, 0, 0, 0, 0, 0, 0, -2, -2};
    std::string bytes;
    put(bytes, std::uint64_t{11});
    put(bytes, std::uint64_t{11});
    crate.paths_section = out.size();
    section("PATHS", bytes + ints32(indices) + ints32(elements) + ints32(jumps));
  }
  // "Sections > Specs": count, then path indices, field-set indices and spec types
  // (7 pseudo-root, 6 prim, 1 attribute).
  {
    std::string bytes;
    put(bytes, std::uint64_t{10});
    bytes += ints32({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    bytes += ints32({0, 2, 9, 15, 27, 12, 24, 21, 30, 18});
    bytes += ints32({7, 6, 1, 1, 1, 1, 1, 1, 1, 1});
    section("SPECS", bytes);
  }

  // "Preamble > Table of Contents": count, then name (16 bytes), start, size.
  std::uint64_t toc = out.size();
  put(out, static_cast<std::uint64_t>(sections.size()));
  for (const Section& s : sections) {
    std::string name(s.name);
    name.resize(16, '\0');
    out += name;
    put(out, static_cast<std::int64_t>(s.start));
    put(out, static_cast<std::int64_t>(s.size));
  }
  patch(out, 16, static_cast<std::int64_t>(toc));
  return crate;
}

std::string hand_written_crate_dump() {
  return R"(/ PseudoRoot
  primChildren = token[] ["P"]
/P Prim
  apiSchemas = SdfTokenListOp prepended ["PhysicsDriveAPI:x"]
  customData = dictionary {"a": int 1, "s": string "x"}
  properties = token[] ["b", "d", "f", "i", "ints", "q", "t", "v"]
  references = SdfReferenceListOp prepended [@other.usda@</Q>]
  specifier = specifier def
  typeName = token "Xform"
/P.b Attribute
  default = bool true
  typeName = token "bool"
/P.d Attribute
  default = double 0.5
  typeName = token "double"
/P.f Attribute
  default = float[] [0.25, 0.5, 0.25, 0.5, 0.25, 0.5, 0.25, 0.5, 0.25, 0.5, 0.25, 0.5, 0.25, 0.5, 0.25, 0.5]
  typeName = token "float[]"
/P.i Attribute
  default = int -3
  typeName = token "int"
/P.ints Attribute
  default = int[] [10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29]
  typeName = token "int[]"
/P.q Attribute
  default = quatf (1.0, 2.0, 3.0, 4.0)
  typeName = token "quatf"
/P.t Attribute
  timeSamples = timeSamples 2 samples
  typeName = token "float"
/P.v Attribute
  default = float3 (1.0, 2.0, -3.0)
  typeName = token "float3"
)";
}

}  // namespace usd::testing
