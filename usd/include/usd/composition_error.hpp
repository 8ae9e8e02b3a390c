#pragma once

// What went wrong while composing a stage. Composition errors never fail the open: the
// stage keeps what it could compose and lists the errors in the order they were met.

#include <string>
#include <string_view>

namespace usd {

enum class CompositionErrorKind {
  ArcCycle,
  UnresolvedLayer,
  MalformedLayer,
  MutedAssetPath,
  InvalidPrimPath,
  UnresolvedPrimPath,
  MissingDefaultPrim,
  InvalidDefaultPrim,
  InvalidExpression,
  ProhibitedRelocationSource,
  InvalidExternalTargetPath,
  InvalidInstanceTargetPath,
  InconsistentPropertyType,
  OpinionAtRelocationSource,
  UnresolvedSublayer,
  MalformedSublayer,
  SublayerCycle,
  SameTargetRelocations,
  ConflictingRelocation,
  InvalidRelocate,
};

/// The kind's name, "SublayerCycle" for `SublayerCycle`.
std::string_view kind_name(CompositionErrorKind kind);

struct CompositionError {
  CompositionErrorKind kind;
  /// One sentence for people.
  std::string message;
  /// The kind and its parts, e.g. `UnresolvedLayer { asset: "a.usda", layer: "/x/root.usda", site: "/World" }`.
  std::string detail;
};

}  // namespace usd
