#pragma once

// The contacts of a world's last detection and what the solve made of them.

#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "phys_collision/collision_tasks/hull_pair_answers.hpp"
#include "tarven_utils/flat_map.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_collision/low/data/contact.hpp"
#include "tarvensim_collision/low/data/touching_pairs.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/any_data.hpp"
#include "tarvensim_core/utils/ordered_pair.hpp"

namespace tarvensim_collision::low::data {

/// A range (start, count) of an axis list.
struct AxisRange {
  std::uint64_t start = 0;
  std::uint64_t count = 0;
};

/// A contact taking part in this step's solve. Its local axes: 0 the normal,
/// 1 … n the friction axes, then the torsional axis, then the rolling axes.
struct ActiveContact {
  std::optional<AxisRange> friction;
  std::optional<std::uint64_t> torsion;
  std::optional<AxisRange> rolling;
  std::uint64_t contact_index = 0;
  std::uint64_t params_index = 0;
};

/// (smaller collider, larger collider, feature id, local axis): the identity of a
/// contact row that survives re-detection.
using SolvedImpulseKey = std::tuple<std::uint64_t, std::uint64_t, std::uint32_t, std::uint32_t>;
/// The last solve's impulse of every contact row, by key.
using SolvedImpulses = tarven_utils::FlatMap<SolvedImpulseKey, float>;

/// Marks a contact that is not active in `contact_to_active`.
inline constexpr std::uint64_t kNotActive = ~std::uint64_t{0};

/// A hull pair's answers of its last depth search, kept while the broad phase pairs its
/// colliders; `pushed` marks the pairs the detection under way has pushed.
struct KeptHullAnswers {
  phys_collision::collision_tasks::HullPairAnswers answers;
  bool pushed = false;
};

/// Hull pairs' kept answers by collider pair, in the pairs' order: a step looks each
/// candidate up by halving and walks them in one array, where a tree's nodes lay apart.
using KeptHullAnswersList = std::vector<std::pair<tarvensim_core::utils::OrderedPair, KeptHullAnswers>>;

struct ContactSet {
  /// Contacts of the last detection, those of one pair consecutive.
  std::vector<Contact> contacts;
  std::vector<ActiveContact> active_contacts;
  /// Per contact: its active contact, or `kNotActive`.
  std::vector<std::uint64_t> contact_to_active;
  TouchingPairs touching_pairs;
  /// The last solve's impulse of every contact row, for warm starts and forces.
  SolvedImpulses solved_impulses;
  /// Per candidate pair of two hulls, its last search's answers: the next search's climbs
  /// start from them (the cost of a support changes, never the support).
  KeptHullAnswersList hull_answers;
};

/// The contact set of a world, with the lengths of the three axis lists when the
/// active contacts were last derived.
class ContactData final : public tarvensim_core::anyset::Storable<ContactData, tarvensim_core::plugin::AnyData> {
public:
  ContactSet set;
  std::uint64_t num_friction_axes = 0;
  std::uint64_t num_torsional_axes = 0;
  std::uint64_t num_rolling_axes = 0;

  /// Empties everything a detection rewrites; `solved_impulses` and `hull_answers` are
  /// kept.
  void clear_detection();
  /// As `clear_detection`, keeping `touching_pairs` too (for a refill in place).
  void clear_contacts();
};

/// The key of (collider_a, collider_b, feature_id, local_axis). Equal colliders
/// fault with "OrderedPair cannot have the same indices". Inline: made once per
/// contact row when it is built and again when its impulse is stored.
inline SolvedImpulseKey solved_impulse_key(const Contact& contact, std::uint64_t local_axis) {
  const auto pair = tarvensim_core::utils::OrderedPair::from({contact.collider_a, contact.collider_b});
  return {pair.low, pair.high, contact.feature_id, static_cast<std::uint32_t>(local_axis)};
}

}  // namespace tarvensim_collision::low::data

TARVEN_TYPE_NAME(tarvensim_collision::low::data::ContactData, "tarvensim_collision::low::data::ContactData");
