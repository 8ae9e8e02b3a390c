#pragma once

#include <vector>

#include "tarven_utils/merge.hpp"
#include "velkora_scene_descriptor/constraint/equality_connect.hpp"
#include "velkora_scene_descriptor/constraint/equality_joint.hpp"
#include "velkora_scene_descriptor/constraint/equality_weld.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"

namespace velkora_scene_descriptor::constraint {

/// The equality constraints of a world, one list per kind.
struct EqualityConstraintSet {
  std::vector<EqualityConnect> connects;
  std::vector<EqualityWeld> welds;
  std::vector<EqualityJoint> joints;

  /// Every connect, then every weld, then every joint coupling, in list order.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);
};

constexpr auto serde_declaration(std::type_identity<EqualityConstraintSet>) {
  using namespace serde;
  using S = EqualityConstraintSet;
  return record<S>("EqualityConstraintSet", field("connects", &S::connects), field("welds", &S::welds),
                   field("joints", &S::joints));
}

/// Appends `other`'s connects, welds and joint couplings after `self`'s, under every
/// strategy; never fails. Names now given twice are left to the world's name check.
tarven_utils::merge::MergeResult merge(EqualityConstraintSet& self, EqualityConstraintSet other,
                                       tarven_utils::merge::MergeMode mode);

}  // namespace velkora_scene_descriptor::constraint
