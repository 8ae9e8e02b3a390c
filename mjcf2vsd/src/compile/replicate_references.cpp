/*
 * Rewrites the elements of a World that refer by name to things that were replicated, so that each
 * copy is matched by its own tendon, actuator, constraint, sensor or collision pair. Each function
 * looks up the referenced names in the recorder's tables, keeps an element whose names have no
 * suffixes, and otherwise puts suffixed copies in its place. Elements with one reference go
 * through replicate_each, those with two through replicate_pairs and pairings. replicate_tendon
 * must run before replicate_actuator, because it fills the tendon table that tendon-driven
 * actuators are looked up in. The functions for equalities, sensors and collision pairs only read
 * the recorder.
 */
#include "mjcf2vsd/compile/replicate_references.hpp"

#include <algorithm>

#include "mjcf2vsd/compile/replicate.hpp"

namespace mjcf2vsd::compile::replicate {

namespace vsd = velkora_scene_descriptor;
using vsd::tools::name::NameModifyKind;
using Suffixes = std::vector<std::string>;

namespace {

/// Rebuilds `list`: an element with suffixes is replaced by one copy per suffix.
template <class T, class SuffixesOf, class CopyWith>
void replicate_each(std::vector<T>& list, SuffixesOf suffixes_of, CopyWith copy_with) {
  // A second vector is needed because pushing copies into `list` during the loop could reallocate
  // it and invalidate `element`.
  std::vector<T> out;
  for (auto& element : list) {
    const auto suffixes = suffixes_of(element);
    if (suffixes.empty()) {
      // Elements without suffixes are moved across at their place in the sequence, so the list
      // keeps its order.
      out.push_back(std::move(element));
      continue;
    }
    // `element` stays intact here, since every suffix needs it as the source for one more copy.
    for (const auto& u : suffixes) out.push_back(copy_with(element, u));
  }
  list = std::move(out);
}

// Changes only the copy, so replicate_each can call it again with the same source; which names
// take the suffix is decided by the element's own modify_name_with_kind.
template <class T>
T suffixed(const T& element, const std::string& u) {
  T copy = element;
  copy.modify_name_with_kind(NameModifyKind::Suffix, u, true);
  return copy;
}

/// Suffixes of one copy of a two-name element: for its name, its first and its second name.
struct Pairing {
  std::string name, first, second;
};

/// Same suffix lists: paired copies (the name gets u, or u twice for contact sensors);
/// different lists: every combination, first name outermost; one list empty: the other
/// alone. Both empty: no copies.
std::vector<Pairing> pairings(const Suffixes& s1, const Suffixes& s2, bool name_twice_when_paired) {
  std::vector<Pairing> out;
  // The lists must agree in order as well as content. With {"_0", "_1"} on both sides the result
  // is _0/_0 and _1/_1, two copies instead of four, so each copy refers to partners from the same
  // replica.
  if (!s1.empty() && s1 == s2) {
    for (const auto& u : s1) out.push_back({name_twice_when_paired ? u + u : u, u, u});
  } else if (!s1.empty() && !s2.empty()) {
    // With s1 = {"a", "b"} and s2 = {"x", "y"} the names get ax, ay, bx and by; using both
    // suffixes keeps the four copies apart.
    for (const auto& u1 : s1) {
      for (const auto& u2 : s2) out.push_back({u1 + u2, u1, u2});
    }
  } else if (!s1.empty()) {
    // The empty second suffix leaves the reference to the unreplicated element as it was.
    for (const auto& u1 : s1) out.push_back({u1, u1, ""});
  } else {
    // This branch also takes two empty lists, where the loop yields nothing and the element would
    // vanish; callers therefore handle that case before calling.
    for (const auto& u2 : s2) out.push_back({u2, "", u2});
  }
  return out;
}

// An unnamed element stays unnamed instead of being given a bare suffix as its name.
void append(std::optional<std::string>& name, const std::string& suffix) {
  if (name) *name += suffix;
}

/// Rebuilds a list of two-name elements. `names(element)` gives pointers to its name
/// (may be null), first name and second name (may be null); `tables(element)` the
/// recorder tables of the first and second name.
template <class T, class Names, class Tables>
void replicate_pairs(std::vector<T>& list, const ReplicateRecorder& recorder, bool name_twice_when_paired, Names names,
                     Tables tables) {
  std::vector<T> out;
  for (auto& element : list) {
    // These pointers reach into `element`, so they must not be used after it has been moved from.
    auto [name, first, second] = names(element);
    const auto [t1, t2] = tables(element);
    const auto s1 = recorder.get(*t1, *first);
    // A missing second name counts as one without suffixes, which leaves the first name alone to
    // decide the copies.
    const auto s2 = second ? recorder.get(*t2, *second) : Suffixes{};
    if (s1.empty() && s2.empty()) {
      out.push_back(std::move(element));
      continue;
    }
    for (const auto& p : pairings(s1, s2, name_twice_when_paired)) {
      T copy = element;
      // The names are fetched again because the earlier pointers still lead to `element`; writing
      // through those would pile suffixes onto the source of the following copies.
      auto [copy_name, copy_first, copy_second] = names(copy);
      if (copy_name) append(*copy_name, p.name);
      *copy_first += p.first;
      if (copy_second) *copy_second += p.second;
      out.push_back(std::move(copy));
    }
  }
  list = std::move(out);
}

using Name = std::optional<std::string>;

/// The names a connect or weld joins and the tables they are looked up in.
template <class Type, class LinkAnchor, class SitePair>
std::tuple<Name*, std::string*, std::string*> joined(Name& name, Type& type) {
  // Returns pointers into the caller's objects, so edits through them change the constraint in
  // place. A `type` that holds neither alternative makes std::get throw.
  if (auto* sites = std::get_if<SitePair>(&type)) return {&name, &sites->site_a, &sites->site_b};
  auto& links = std::get<LinkAnchor>(type);
  return {&name, &links.link_a, links.link_b ? &*links.link_b : nullptr};
}

}  // namespace

// Copies each tendon once per suffix of its replicated joints and records the new suffixes for the
// actuators that follow.
void replicate_tendon(vsd::World& world, ReplicateRecorder& recorder) {
  auto& tendons = world.tendon_set.joint_tendons;
  std::vector<vsd::tendon::JointTendon> out;
  for (auto& tendon : tendons) {
    Suffixes suffixes;
    for (const auto& node : tendon.joints) {
      // The first joint with suffixes sets the copies for the whole tendon; suffixes of later
      // joints do not add any.
      suffixes = recorder.get(recorder.joints, node.joint_name);
      if (!suffixes.empty()) break;
    }
    if (suffixes.empty()) {
      out.push_back(std::move(tendon));
      continue;
    }
    for (const auto& u : suffixes) {
      auto copy = tendon;
      append(copy.name, u);
      for (auto& node : copy.joints) {
        // A joint is renamed only if it has this very suffix. With `hip` replicated as L and R and
        // `spine` not replicated, the copies join hipL with spine and hipR with spine.
        const auto own = recorder.get(recorder.joints, node.joint_name);
        if (std::find(own.begin(), own.end(), u) != own.end()) node.joint_name += u;
      }
      // Recorded under the original name, because that is what an actuator's target still says
      // when it is looked up.
      if (tendon.name) recorder.tendons.insert(*tendon.name, u, std::nullopt);
      out.push_back(std::move(copy));
    }
  }
  tendons = std::move(out);
}

void replicate_actuator(vsd::World& world, ReplicateRecorder& recorder) {
  replicate_each(
      world.actuators,
      [&](const vsd::actuator::Actuator& actuator) {
        const auto& name = actuator.target.target_name();
        // Finds suffixes only if replicate_tendon has already run; before that, a tendon-driven
        // actuator would be kept as a single element.
        if (std::holds_alternative<vsd::actuator::TendonTarget>(actuator.target)) return recorder.get(recorder.tendons, name);
        if (std::holds_alternative<vsd::actuator::LinkTarget>(actuator.target)) return recorder.get(recorder.links, name);
        // Any target that is neither a tendon nor a link is looked up among the joints.
        return recorder.get(recorder.joints, name);
      },
      [&](const vsd::actuator::Actuator& actuator, const std::string& u) {
        // Inserted once per copy under the original name, so the table ends up with the full list
        // of suffixes.
        if (actuator.name) recorder.actuators.insert(*actuator.name, u, std::nullopt);
        return suffixed(actuator, u);
      });
}

void replicate_equality(vsd::World& world, const ReplicateRecorder& recorder) {
  namespace c = vsd::constraint;
  auto& set = world.equality_constraint_set;
  const auto connect_tables = [&](const c::EqualityConnect& e) {
    // A connect joins either two sites or two links, so the alternative it holds picks one table
    // for both names.
    const bool sites = std::holds_alternative<c::ConnectSitePair>(e.connect_type);
    const auto* table = sites ? &recorder.sites : &recorder.links;
    return std::pair{table, table};
  };
  replicate_pairs(set.connects, recorder, false,
                  [](c::EqualityConnect& e) {
                    return joined<c::ConnectConstraintType, c::ConnectLinkAnchor, c::ConnectSitePair>(e.name,
                                                                                                      e.connect_type);
                  },
                  connect_tables);
  replicate_pairs(set.joints, recorder, false,
                  [](c::EqualityJoint& e) {
                    return std::tuple<Name*, std::string*, std::string*>{&e.name, &e.joint_a,
                                                                         e.joint_b ? &*e.joint_b : nullptr};
                  },
                  [&](const c::EqualityJoint&) { return std::pair{&recorder.joints, &recorder.joints}; });
  replicate_pairs(set.welds, recorder, false,
                  [](c::EqualityWeld& e) {
                    return joined<c::WeldConstraintType, c::WeldLinkAnchor, c::WeldSitePair>(e.name, e.weld_type);
                  },
                  [&](const c::EqualityWeld& e) {
                    const bool sites = std::holds_alternative<c::WeldSitePair>(e.weld_type);
                    const auto* table = sites ? &recorder.sites : &recorder.links;
                    return std::pair{table, table};
                  });
}

void replicate_sensor(vsd::World& world, const ReplicateRecorder& recorder) {
  namespace s = vsd::sensor;
  auto& sensors = world.sensors;
  const auto copy = [](const auto& sensor, const std::string& u) { return suffixed(sensor, u); };
  replicate_each(sensors.subtree, [&](const s::SubtreeSensor& e) { return recorder.get(recorder.links, e.link); }, copy);
  replicate_each(
      sensors.frame,
      [&](const s::FrameSensor& e) {
        // The object's kind has to choose the table, since the name alone does not tell a geom
        // from a site or link.
        const auto& name = e.object_type.object_name();
        if (std::holds_alternative<s::GeomObject>(e.object_type)) return recorder.get(recorder.geoms, name);
        if (std::holds_alternative<s::SiteObject>(e.object_type)) return recorder.get(recorder.sites, name);
        // Covers LinkObject and LinkInertiaObject alike, as both carry the name of a link.
        return recorder.get(recorder.links, name);
      },
      copy);
  replicate_each(sensors.joint, [&](const s::JointSensor& e) { return recorder.get(recorder.joints, e.joint); }, copy);
  replicate_each(sensors.touch, [&](const s::TouchSensor& e) { return recorder.get(recorder.sites, e.site); }, copy);
  replicate_pairs(sensors.contact, recorder, true,
                  [](s::ContactSensor& e) {
                    // The generic lambda works for each kind of pair because they all have members
                    // `a` and `b`; the cast presents match_ to std::visit as the variant beneath
                    // it.
                    auto [a, b] = std::visit([](auto& pair) { return std::pair{&pair.a, &pair.b}; },
                                             static_cast<s::ContactMatch::variant&>(e.match_));
                    return std::tuple<Name*, std::string*, std::string*>{&e.name, a, b};
                  },
                  [&](const s::ContactSensor& e) {
                    // Link pairs and subtree pairs both name links, so only geom pairs need
                    // another table.
                    const auto* table = std::holds_alternative<s::GeomPair>(e.match_) ? &recorder.geoms : &recorder.links;
                    return std::pair{table, table};
                  });
  replicate_each(sensors.lidar, [&](const s::LidarSensor& e) { return recorder.get(recorder.sites, e.site); }, copy);
}

// Link pairs have no name of their own, so the name suffix that pairings computes goes unused
// here.
void replicate_collision_ignore(vsd::World& world, const ReplicateRecorder& recorder) {
  auto& pairs = world.collision_ignores.link_pairs;
  std::vector<std::array<std::string, 2>> out;
  for (auto& pair : pairs) {
    const auto s1 = recorder.get(recorder.links, pair[0]);
    const auto s2 = recorder.get(recorder.links, pair[1]);
    if (s1.empty() && s2.empty()) {
      out.push_back(std::move(pair));
      continue;
    }
    // For {arm, base} with only arm replicated as _0 and _1, this gives {arm_0, base} and {arm_1,
    // base}. If both have the same suffixes, only links of the same replica are paired.
    for (const auto& p : pairings(s1, s2, false)) out.push_back({pair[0] + p.first, pair[1] + p.second});
  }
  pairs = std::move(out);
}

}  // namespace mjcf2vsd::compile::replicate
