/*
 * Merges two values of the same element type into the first, with a MergeMode deciding how fields
 * are combined. Most overloads forward to merge_keys, which walks the record's declared keys and
 * picks a merge routine from each field's type at compile time. Visual is merged by hand instead,
 * so a field added to it takes part only once it is listed there.
 */
#include "mjcf_parser/elements/merge.hpp"

#include "mjcf_parser/elements/mujoco.hpp"

#include <string>
#include <string_view>
#include <type_traits>

namespace mjcf_parser::model {
namespace {

/// Merges every declared key of R in declaration order; the source tag (and any
/// other field that always holds a value) is a plain field.
template <class R>
MergeResult merge_keys(R& self, R other, MergeMode mode) {
  using tarven_utils::merge::merge;
  MergeResult result;
  decl::for_each_key<R>([&](std::string_view key, auto member) {
    // The callback cannot end the walk, so after the first failure it skips the remaining keys and
    // that error is the one returned. Fields merged before it stay changed in `self`.
    if (!result) return;
    auto& mine = self.*member;
    auto& theirs = other.*member;
    using M = std::remove_reference_t<decltype(mine)>;
    if constexpr (tarven_utils::merge::Merge<M>) {
      result = merge(mine, std::move(theirs), mode);
    } else {
      // Turns the key into the field name handed to the merge. The bool from starts_with counts as
      // 0 or 1, so "@name" loses one character and becomes "name", while a key without the prefix
      // stays whole.
      const std::string_view field = key == "@__info" ? std::string_view("info") : key.substr(key.starts_with('@'));
      result = tarven_utils::merge::merge_value_field(field, mine, std::move(theirs), mode);
    }
  });
  return result;
}

}  // namespace

// `other` is taken by value throughout so that its fields can be moved out. Default classes reach
// such overloads through merge_template, always with KeepExisting.
MergeResult merge(Joint& self, Joint other, MergeMode mode) { return merge_keys(self, std::move(other), mode); }
MergeResult merge(Light& self, Light other, MergeMode mode) { return merge_keys(self, std::move(other), mode); }
MergeResult merge(Camera& self, Camera other, MergeMode mode) { return merge_keys(self, std::move(other), mode); }
MergeResult merge(Site& self, Site other, MergeMode mode) { return merge_keys(self, std::move(other), mode); }
MergeResult merge(Geom& self, Geom other, MergeMode mode) { return merge_keys(self, std::move(other), mode); }
MergeResult merge(Mesh& self, Mesh other, MergeMode mode) { return merge_keys(self, std::move(other), mode); }
MergeResult merge(Material& self, Material other, MergeMode mode) { return merge_keys(self, std::move(other), mode); }
MergeResult merge(General& self, General other, MergeMode mode) { return merge_keys(self, std::move(other), mode); }
MergeResult merge(Motor& self, Motor other, MergeMode mode) { return merge_keys(self, std::move(other), mode); }
MergeResult merge(Position& self, Position other, MergeMode mode) { return merge_keys(self, std::move(other), mode); }
MergeResult merge(Velocity& self, Velocity other, MergeMode mode) { return merge_keys(self, std::move(other), mode); }
MergeResult merge(Adhesion& self, Adhesion other, MergeMode mode) { return merge_keys(self, std::move(other), mode); }
MergeResult merge(TendonAttrs& self, TendonAttrs other, MergeMode mode) {
  return merge_keys(self, std::move(other), mode);
}
MergeResult merge(Equality& self, Equality other, MergeMode mode) { return merge_keys(self, std::move(other), mode); }
MergeResult merge(Compiler& self, Compiler other, MergeMode mode) { return merge_keys(self, std::move(other), mode); }
MergeResult merge(MjcfOption& self, MjcfOption other, MergeMode mode) {
  return merge_keys(self, std::move(other), mode);
}
MergeResult merge(SceneStatistic& self, SceneStatistic other, MergeMode mode) {
  return merge_keys(self, std::move(other), mode);
}
MergeResult merge(Custom& self, Custom other, MergeMode mode) { return merge_keys(self, std::move(other), mode); }
MergeResult merge(Contact& self, Contact other, MergeMode mode) { return merge_keys(self, std::move(other), mode); }
MergeResult merge(Tendon& self, Tendon other, MergeMode mode) { return merge_keys(self, std::move(other), mode); }
MergeResult merge(Extension& self, Extension other, MergeMode mode) { return merge_keys(self, std::move(other), mode); }
MergeResult merge(EqualitySet& self, EqualitySet other, MergeMode mode) {
  return merge_keys(self, std::move(other), mode);
}
MergeResult merge(SensorSet& self, SensorSet other, MergeMode mode) { return merge_keys(self, std::move(other), mode); }

MergeResult merge(Visual& self, Visual other, MergeMode mode) {
  switch (mode) {
    case MergeMode::NoConflict:
      // Fails without comparing the two values, and returns before the probes are appended, so
      // `self` stays unchanged.
      return std::unexpected(std::string("Conflict found during merge_no_conflict for field head_light"));
    case MergeMode::Overwrite:
      // Takes these fields as they are, without checking whether `other` set them.
      self.head_light = std::move(other.head_light);
      self.global = std::move(other.global);
      self.quality = std::move(other.quality);
      self.map = std::move(other.map);
      self.rgba = std::move(other.rgba);
      self.ssao = other.ssao;
      self.ssgi = other.ssgi;
      self.tonemapping = other.tonemapping;
      self.info = std::move(other.info);
      break;
    case MergeMode::KeepExisting:
      // The fields of `self` stay as they are, set or not; only the probes below are added.
      break;
  }
  // Reached in both Overwrite and KeepExisting: probes accumulate rather than replace each other,
  // so [p] merged with [q] gives [p, q].
  self.probes.insert(self.probes.end(), std::make_move_iterator(other.probes.begin()),
                     std::make_move_iterator(other.probes.end()));
  return {};
}

// Reduces the document's compiler sections to a single value; `mujoco` is const, so the sections
// themselves stay in place.
std::optional<Compiler> compiler(const Mujoco& mujoco) { return fold_sections(mujoco.compiler); }

}  // namespace mjcf_parser::model
