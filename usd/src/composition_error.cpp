#include "usd/composition_error.hpp"

namespace usd {

std::string_view kind_name(CompositionErrorKind kind) {
  switch (kind) {
    case CompositionErrorKind::ArcCycle: return "ArcCycle";
    case CompositionErrorKind::UnresolvedLayer: return "UnresolvedLayer";
    case CompositionErrorKind::MalformedLayer: return "MalformedLayer";
    case CompositionErrorKind::MutedAssetPath: return "MutedAssetPath";
    case CompositionErrorKind::InvalidPrimPath: return "InvalidPrimPath";
    case CompositionErrorKind::UnresolvedPrimPath: return "UnresolvedPrimPath";
    case CompositionErrorKind::MissingDefaultPrim: return "MissingDefaultPrim";
    case CompositionErrorKind::InvalidDefaultPrim: return "InvalidDefaultPrim";
    case CompositionErrorKind::InvalidExpression: return "InvalidExpression";
    case CompositionErrorKind::ProhibitedRelocationSource: return "ProhibitedRelocationSource";
    case CompositionErrorKind::InvalidExternalTargetPath: return "InvalidExternalTargetPath";
    case CompositionErrorKind::InvalidInstanceTargetPath: return "InvalidInstanceTargetPath";
    case CompositionErrorKind::InconsistentPropertyType: return "InconsistentPropertyType";
    case CompositionErrorKind::OpinionAtRelocationSource: return "OpinionAtRelocationSource";
    case CompositionErrorKind::UnresolvedSublayer: return "UnresolvedSublayer";
    case CompositionErrorKind::MalformedSublayer: return "MalformedSublayer";
    case CompositionErrorKind::SublayerCycle: return "SublayerCycle";
    case CompositionErrorKind::SameTargetRelocations: return "SameTargetRelocations";
    case CompositionErrorKind::ConflictingRelocation: return "ConflictingRelocation";
    case CompositionErrorKind::InvalidRelocate: return "InvalidRelocate";
  }
  return "Unknown";
}

}  // namespace usd
