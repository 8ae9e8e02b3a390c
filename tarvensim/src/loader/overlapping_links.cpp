/*
 * Lists pairs of links within one body whose collision shapes already penetrate in the initial
 * state, and words them as a message. `links_overlapping_at_start` makes a separate state, runs
 * forward kinematics on it and maps each resulting contact from colliders to geometry to links.
 * `overlapping_links_text` then formats the pairs it returns.
 */
#include "tarvensim/loader/overlapping_links.hpp"

#include <optional>
#include <set>

#include <fmt/core.h>

#include "tarvensim/simulator.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_collision/low/detect/contact_cap_reached.hpp"
#include "tarvensim_core/model/absent_index.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/initial_state.hpp"

namespace tarvensim::loader {

namespace {

using tarvensim_hl::model::apparent::ApparentModel;

/// The link that owns a collider's geometry; none for world-level geometry.
std::optional<std::uint64_t> link_of_collider(const ApparentModel& apparent, std::uint64_t collider) {
  // An index out of range or marked absent means "no link" here, so the caller skips that contact
  // instead of failing.
  if (collider >= apparent.collider_to_geom.size()) return std::nullopt;
  const std::uint64_t geom = apparent.collider_to_geom[collider];
  if (geom == tarvensim_core::model::kAbsentIndex || geom >= apparent.geoms.size()) return std::nullopt;
  return apparent.geoms[geom].owner;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> links_overlapping_at_start(const tarvensim_core::model::Model& model) {
  const auto& apparent = tarvensim_core::query::query<const ApparentModel&>(model.store());
  tarvensim_core::data::InstanceState world = tarvensim_hl::model::make_data(model);
  try {
    // This has to run before the contacts are read below, as it brings the new state's contact set
    // up to date.
    tarvensim::simulator::forward_kinematic(model, world);
  } catch (const tarvensim_collision::low::detect::ContactCapReached&) {
    return {};  // too many contacts to list; stepping reports the cap itself
  }
  // Two links can share many contacts. The set keeps one entry per pair of names and gives the
  // result a stable, sorted order.
  std::set<std::pair<std::string, std::string>> pairs;
  for (const auto& contact : world.get<tarvensim_collision::low::data::ContactData>().set.contacts) {
    // Written as a negation so that a NaN depth is skipped too, along with a depth of exactly
    // zero.
    if (!(contact.depth < 0.0f)) continue;  // depth: signed distance minus the margin
    const auto a = link_of_collider(apparent, contact.collider_a);
    const auto b = link_of_collider(apparent, contact.collider_b);
    // Drops contacts with world-level geometry and those between two shapes of the same link.
    if (!a || !b || *a == *b || *a >= apparent.links.size() || *b >= apparent.links.size()) continue;
    const auto& link_a = apparent.links[*a];
    const auto& link_b = apparent.links[*b];
    if (link_a.body != link_b.body) continue;
    std::string name_a = link_a.name.value_or("<unnamed>");
    std::string name_b = link_b.name.value_or("<unnamed>");
    // Contacts may report the two links in either order. Sorting the names makes (b, a) and (a, b)
    // the same entry.
    if (name_b < name_a) std::swap(name_a, name_b);
    pairs.emplace(std::move(name_a), std::move(name_b));
  }
  return {pairs.begin(), pairs.end()};
}

// An empty list would still give the introductory sentence, so callers test for emptiness first.
std::string overlapping_links_text(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string list;
  for (std::size_t i = 0; i < pairs.size() && i < kPairsNamed; ++i) {
    list += fmt::format("{}{} and {}", i == 0 ? "" : ", ", pairs[i].first, pairs[i].second);
  }
  // Pairs beyond the limit are only counted: two too many end the list with "… 2 more pairs".
  if (pairs.size() > kPairsNamed) list += fmt::format(", … {} more pairs", pairs.size() - kPairsNamed);
  return "links whose collision shapes touch at the initial pose (their contacts push them apart or hold "
         "them once stepped; collision ignores leave a pair out): " +
         list;
}

}  // namespace tarvensim::loader
