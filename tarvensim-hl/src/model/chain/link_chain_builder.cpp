/*
 * Turns an end link and an optional start link into a LinkChain: user links, their joints,
 * low-level links and DoF indices, all ordered from base to end. It walks up the user links first,
 * refuses ball joints, and then walks up the low-level links to collect the indices. An unknown
 * link name faults, while a chain that cannot be supported comes back as a LinkChainError. The
 * fingerprint is computed last, over the finished lists.
 */
#include "tarvensim_hl/model/chain/link_chain_builder.hpp"

#include <algorithm>
#include <bit>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/core.h>

#include "index_check.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/model/absent_index.hpp"
#include "tarvensim_core/model/model_uid.hpp"
#include "tarvensim_hl/model/apparent/joint_labels.hpp"

namespace tarvensim_hl::model::chain {

namespace {

using tarvensim_core::model::kAbsentIndex;
using velkora_scene_descriptor::multibody::joint::JointType;

std::uint64_t link_index(const apparent::ApparentModel& apparent, const std::string& name) {
  const auto it = apparent.link_names.find(name);
  if (it == apparent.link_names.end()) {
    tarven_utils::fault(fmt::format("Link with name '{}' not found in the model.", name));
  }
  return it->second;
}

/// A joint as the chain's refusals name it: its name alone in quotes ('shoulder'), or by its
/// body when it has none ("unnamed joint of body 'arm'", "unnamed joint of body #2").
std::string quoted_name_or_body_label(const apparent::ApparentModel& apparent, const apparent::ApparentJoint& joint) {
  if (joint.joint.name) return fmt::format("'{}'", *joint.joint.name);
  return apparent::unnamed_joint_label(apparent, at_checked(apparent.links, joint.link).body);
}

/// 128-bit FNV-1a over little-endian words: deterministic across processes.
class Fingerprint {
public:
  void add(std::uint64_t word) {
    // Shifts take the low byte first whatever the host's byte order. As FNV-1a requires, the xor
    // comes before the multiplication.
    for (int b = 0; b < 8; ++b) {
      state_ ^= static_cast<unsigned __int128>((word >> (8 * b)) & 0xffu);
      state_ *= kPrime;
    }
  }
  void add(std::span<const std::uint64_t> list) {
    // The length goes in first to keep neighbouring lists apart; without it {1,2},{3} and
    // {1},{2,3} would feed the same words.
    add(static_cast<std::uint64_t>(list.size()));
    for (const std::uint64_t v : list) add(v);
  }
  // Hashes the bit pattern, so 0.0 and -0.0 count as different although they compare equal.
  void add(float v) { add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v))); }
  std::array<std::uint64_t, 2> value() const {
    return {static_cast<std::uint64_t>(state_ >> 64), static_cast<std::uint64_t>(state_)};
  }

private:
  static constexpr unsigned __int128 kPrime = (static_cast<unsigned __int128>(1) << 88) + 0x13b;
  unsigned __int128 state_ = (static_cast<unsigned __int128>(0x6c62272e07bb0142ull) << 64) | 0x62b821756295c58dull;
};

/// The user links from the end link up to the start link (or the root), base first;
/// none when a start link was given and the walk missed it.
std::optional<std::vector<std::uint64_t>> user_path(const apparent::ApparentModel& apparent, std::uint64_t end,
                                                    std::optional<std::uint64_t> start) {
  std::vector<std::uint64_t> links;
  std::optional<std::uint64_t> current = end;
  while (current) {
    // Pushed before the comparison, so the start link is part of the path, and equal start and end
    // links give a path of one.
    links.push_back(*current);
    if (start && *current == *start) {
      std::ranges::reverse(links);
      return links;
    }
    current = at_checked(apparent.links, *current).parent;
  }
  // The root was passed without meeting the start link, so it is not an ancestor of the end link.
  if (start) return std::nullopt;
  std::ranges::reverse(links);
  return links;
}

}  // namespace

std::expected<LinkChain, LinkChainError> LinkChainBuilder::build() const {
  const apparent::ApparentModel& apparent = viewer.apparent();
  const tarvensim_core::model::scene::LowPhyScene& scene = viewer.scene();
  const std::uint64_t end = link_index(apparent, end_link);
  const std::optional<std::uint64_t> start =
      start_link ? std::optional(link_index(apparent, *start_link)) : std::nullopt;

  LinkChain chain;
  chain.end_effector_offset = end_effector_offset;
  std::optional<std::vector<std::uint64_t>> links = user_path(apparent, end, start);
  if (!links) {
    return std::unexpected(LinkChainError{LinkChainError::InvalidChainStructure{
        fmt::format("start link '{}' is not a parent of end link '{}'", *start_link, end_link)}});
  }
  chain.links = std::move(*links);

  for (const std::uint64_t link : chain.links) {
    const std::optional<apparent::IndexRange>& joints = at_checked(apparent.links, link).joints;
    // Links without joints add nothing, so positions in chain.joints do not line up with positions
    // in chain.links.
    if (joints) chain.joints.push_back(joints->first);
  }
  for (const std::uint64_t j : chain.joints) {
    const apparent::ApparentJoint& joint = at_checked(apparent.joints, j);
    // Must run before the low-level walk, whose message for several DoF takes it as given that
    // user ball joints are already out.
    if (joint.joint.type_ == JointType::Ball) {
      return std::unexpected(LinkChainError{LinkChainError::Unsupported{fmt::format(
          "Chain does not support joint with more than 1 DoF: {}", quoted_name_or_body_label(apparent, joint))}});
    }
  }

  const link::LowLinkMap& end_map = at_checked(apparent.low_link_maps, end);
  if (end_map.kind != link::LowLinkKind::Articulated) tarven_utils::fault("end link must be a link");
  // The low-level link where the walk up stops, and whether it is part of the chain.
  std::uint64_t stop = 0;
  bool stop_included = false;
  if (start) {
    const link::LowLinkMap& start_map = at_checked(apparent.low_link_maps, *start);
    if (start_map.kind != link::LowLinkKind::Articulated) tarven_utils::fault("start link must be a link");
    stop_included = at_checked(apparent.links, *start).joints.has_value();
    // A start link with joints belongs to the chain, so the walk goes up to the first of its
    // low-level links and keeps it. One without joints is only carried by a low-level link, which
    // ends the walk but is dropped. With no start link the walk runs to low-level link 0 and drops
    // that.
    stop = stop_included ? start_map.first : start_map.carrying();
  }
  // Going up 5, 4, 2 with stop 2 yields 2, 4, 5 after the reversal if the stop is included, and 4,
  // 5 if not. A walk that misses the stop runs out of parents and faults.
  for (std::uint64_t current = end_map.carrying();;) {
    chain.low_links.push_back(current);
    if (current == stop) break;
    const std::optional<std::uint64_t> parent = at_checked(scene.links, current).parent;
    if (!parent) tarven_utils::fault("non-base link must have parent");
    current = *parent;
  }
  // Has to happen before the reversal, while the stop is still the last entry. The loop pushes
  // before it compares, so there is always an entry to remove.
  if (!stop_included) chain.low_links.pop_back();
  std::ranges::reverse(chain.low_links);

  for (const std::uint64_t low : chain.low_links) {
    const auto& joint = at_checked(scene.joints.joints, at_checked(scene.links, low).joint);
    // One start index per joint is recorded below, which describes the joint fully only if it has
    // a single DoF.
    if (joint.vel_count() != 1) {
      // The user's ball joints were refused above: a turning joint of several DoF
      // here is the rotation of a floating base, which the walk crossed for want of
      // a start link.
      const std::uint64_t base = chain.links.front();
      const std::optional<std::string>& name = at_checked(apparent.links, base).name;
      // A base link named 'torso' makes the message suggest start_link='torso'; an unnamed one is
      // shown by its index and only the parameter is mentioned.
      const std::string start = name ? fmt::format("start_link='{}'", *name) : std::string("start_link");
      return std::unexpected(LinkChainError{LinkChainError::Unsupported{fmt::format(
          "Chain does not support low-level link {} with more than 1 DoF: it is the floating base of link {}; "
          "pass {} (or a link below it) to start the chain after the base",
          low, name ? fmt::format("'{}'", *name) : fmt::format("#{}", base), start)}});
    }
    // Joints with an absent start are left out, so these lists can be shorter than low_links.
    if (joint.dof_pos_start != kAbsentIndex) chain.dof_pos_indices.push_back(joint.dof_pos_start);
    if (joint.dof_vel_start != kAbsentIndex) chain.dof_vel_indices.push_back(joint.dof_vel_start);
  }

  chain.model_uid = viewer.model().store().get<tarvensim_core::model::ModelUid>().value;
  Fingerprint hash;
  // The uid sets apart chains from different models that happen to have equal indices. The order
  // of these calls is part of the result: swapping two of them changes the fingerprints.
  hash.add(chain.model_uid);
  hash.add(chain.links);
  hash.add(chain.joints);
  hash.add(chain.low_links);
  hash.add(chain.dof_pos_indices);
  hash.add(chain.dof_vel_indices);
  // Hashed by its components, quaternion first, so chains over the same links with different
  // offsets get different input to the hash.
  const Pose offset = chain.effective_offset();
  for (const float v : {offset.rotation.x(), offset.rotation.y(), offset.rotation.z(), offset.rotation.w(),
                        offset.position.x(), offset.position.y(), offset.position.z()}) {
    hash.add(v);
  }
  chain.fingerprint = hash.value();
  return chain;
}

}  // namespace tarvensim_hl::model::chain
