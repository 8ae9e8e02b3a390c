/*
 * Renames and merges the connect, weld and joint constraints of a scene. A rename covers both a
 * constraint's own name and the names of the links, sites or joints it ties together, so that its
 * references keep up when those objects get the same prefix or suffix. The set passes the request
 * to each constraint in its three lists.
 */
#include "velkora_scene_descriptor/constraint/equality_constraint_set.hpp"

namespace velkora_scene_descriptor::constraint {

using tools::name::NameModifyKind;

namespace {

/// `link_a` and a present `link_b`, or `site_a` and `site_b`.
template <class LinkAnchor, class SitePair, class Type>
void rename_objects(Type& type, NameModifyKind kind, std::string_view affix) {
  // The variant is taken to hold one of the two given alternatives; with a third, std::get below
  // would throw std::bad_variant_access.
  if (auto* anchor = std::get_if<LinkAnchor>(&type)) {
    tools::name::modify_name_with_kind(anchor->link_a, kind, affix);
    tools::name::modify_name_with_kind(anchor->link_b, kind, affix);
  } else {
    auto& pair = std::get<SitePair>(type);
    tools::name::modify_name_with_kind(pair.site_a, kind, affix);
    tools::name::modify_name_with_kind(pair.site_b, kind, affix);
  }
}

}  // namespace

// The unnamed flag is keep_asset_names: it has no effect here, because the names changed are those
// of the constraint and its links or sites, not of assets.
void EqualityConnect::modify_name_with_kind(NameModifyKind kind, std::string_view affix, bool) {
  tools::name::modify_name_with_kind(name, kind, affix);
  rename_objects<ConnectLinkAnchor, ConnectSitePair>(connect_type, kind, affix);
}

void EqualityWeld::modify_name_with_kind(NameModifyKind kind, std::string_view affix, bool) {
  tools::name::modify_name_with_kind(name, kind, affix);
  rename_objects<WeldLinkAnchor, WeldSitePair>(weld_type, kind, affix);
}

void EqualityJoint::modify_name_with_kind(NameModifyKind kind, std::string_view affix, bool) {
  tools::name::modify_name_with_kind(name, kind, affix);
  tools::name::modify_name_with_kind(joint_a, kind, affix);
  tools::name::modify_name_with_kind(joint_b, kind, affix);
}

void EqualityConstraintSet::modify_name_with_kind(NameModifyKind kind, std::string_view affix,
                                                  bool keep_asset_names) {
  for (auto& connect : connects) connect.modify_name_with_kind(kind, affix, keep_asset_names);
  for (auto& weld : welds) weld.modify_name_with_kind(kind, affix, keep_asset_names);
  for (auto& joint : joints) joint.modify_name_with_kind(kind, affix, keep_asset_names);
}

// Joins the lists pairwise under the same mode, moving the entries out of other, which is this
// function's own copy.
tarven_utils::merge::MergeResult merge(EqualityConstraintSet& self, EqualityConstraintSet other,
                                       tarven_utils::merge::MergeMode mode) {
  using tarven_utils::merge::merge;
  (void)merge(self.connects, std::move(other.connects), mode);
  (void)merge(self.welds, std::move(other.welds), mode);
  (void)merge(self.joints, std::move(other.joints), mode);
  return {};
}

}  // namespace velkora_scene_descriptor::constraint
