#include "metadata_fields.hpp"

#include <array>

namespace usd {
namespace {

struct KeyedField {
  std::string_view key;
  MetadataField field;
};

using enum MetadataForm;

constexpr std::array kFields{
    KeyedField{"doc", {"documentation", Typed, "string"}},
    KeyedField{"documentation", {"documentation", Typed, "string"}},
    KeyedField{"comment", {"comment", Typed, "string"}},
    KeyedField{"kind", {"kind", Typed, "token"}},
    KeyedField{"active", {"active", Typed, "bool"}},
    KeyedField{"hidden", {"hidden", Typed, "bool"}},
    KeyedField{"instanceable", {"instanceable", Typed, "bool"}},
    KeyedField{"defaultPrim", {"defaultPrim", Typed, "token"}},
    KeyedField{"upAxis", {"upAxis", Typed, "token"}},
    KeyedField{"metersPerUnit", {"metersPerUnit", Typed, "double"}},
    KeyedField{"kilogramsPerUnit", {"kilogramsPerUnit", Typed, "double"}},
    KeyedField{"timeCodesPerSecond", {"timeCodesPerSecond", Typed, "double"}},
    KeyedField{"framesPerSecond", {"framesPerSecond", Typed, "double"}},
    KeyedField{"startTimeCode", {"startTimeCode", Typed, "double"}},
    KeyedField{"endTimeCode", {"endTimeCode", Typed, "double"}},
    KeyedField{"customData", {"customData", Typed, "dictionary"}},
    KeyedField{"customLayerData", {"customLayerData", Typed, "dictionary"}},
    KeyedField{"assetInfo", {"assetInfo", Typed, "dictionary"}},
    KeyedField{"clips", {"clips", Typed, "dictionary"}},
    KeyedField{"displayName", {"displayName", Typed, "string"}},
    KeyedField{"displayGroup", {"displayGroup", Typed, "string"}},
    KeyedField{"interpolation", {"interpolation", Typed, "token"}},
    KeyedField{"elementSize", {"elementSize", Typed, "int"}},
    KeyedField{"allowedTokens", {"allowedTokens", Typed, "token[]"}},
    KeyedField{"colorSpace", {"colorSpace", Typed, "token"}},
    KeyedField{"renderType", {"renderType", Typed, "token"}},
    KeyedField{"permission", {"permission", Typed, "token"}},
    KeyedField{"bindMaterialAs", {"bindMaterialAs", Typed, "token"}},
    KeyedField{"apiSchemas", {"apiSchemas", TokenListOp, "SdfTokenListOp"}},
    KeyedField{"variantSets", {"variantSetNames", StringListOp, "SdfStringListOp"}},
    KeyedField{"inherits", {"inheritPaths", PathListOp, "SdfPathListOp"}},
    KeyedField{"specializes", {"specializes", PathListOp, "SdfPathListOp"}},
    KeyedField{"references", {"references", ArcListOp, "SdfReferenceListOp"}},
    KeyedField{"payload", {"payload", ArcListOp, "SdfPayloadListOp"}},
    KeyedField{"variants", {"variantSelection", VariantSelection, "SdfVariantSelectionMap"}},
    KeyedField{"subLayers", {"subLayers", SubLayers, "string[]"}},
};

}  // namespace

std::optional<MetadataField> find_metadata_field(std::string_view key) {
  for (const KeyedField& entry : kFields) {
    if (entry.key == key) return entry.field;
  }
  return std::nullopt;
}

}  // namespace usd
