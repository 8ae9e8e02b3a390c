/*
 * Finds references to names that do not exist in the compiled world. The work is split in two
 * because the compile consumes the parsed model: collect runs first and stores each reference with
 * its kind, its name, a message template and the element's info text. Once the world is merged,
 * check builds the sets of known names and looks each stored reference up in turn. The first
 * missing name ends the check, so the order of collection decides which error is reported.
 */
#include "mjcf2vsd/compile/references.hpp"

#include <fmt/core.h>

#include <array>
#include <cstddef>
#include <set>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "mjcf2vsd/compile/replicate.hpp"
#include "tarven_utils/text.hpp"

namespace mjcf2vsd::compile::references {

namespace {

namespace vsd = velkora_scene_descriptor;
namespace m = mjcf_parser::model;
using common::Result;
using replicate::ReplicateRecorder;
using replicate::SuffixMap;

/// The names of one kind in the merged world; a name the replicates copied counts too.
struct Kind {
  std::set<std::string> names;
  // Stays null for kinds without recorded copies, here meshes, materials and height fields; those
  // names must match exactly.
  const SuffixMap* copies = nullptr;

  void add(const std::optional<std::string>& name) {
    if (name) names.insert(*name);
  }
};

/// Every name an element may refer to, by kind.
struct Names {
  // Held by reference, and the copies pointers point into the same recorder, so a Names value must
  // not outlive it.
  const ReplicateRecorder& recorder;
  std::array<Kind, static_cast<std::size_t>(NameKind::Count)> kinds;

  Kind& operator[](NameKind kind) { return kinds[static_cast<std::size_t>(kind)]; }

  // Replicating gives the copies suffixed names, so the written name may be gone from the world.
  // If geom g became g0 and g1, a reference to g is missing from names but is still accepted
  // because the recorder lists copies for it.
  bool has(NameKind of, const std::string& name) const {
    const Kind& kind = kinds[static_cast<std::size_t>(of)];
    return kind.names.contains(name) || (kind.copies && !recorder.get(*kind.copies, name).empty());
  }
};

// Gathers names from the merged world, where elements sit in several places: free joints on
// bodies, geoms and sites both on links and directly on the hierarchy. A source left out here
// would turn valid references into errors.
Names names_of(const vsd::World& world, const ReplicateRecorder& recorder) {
  Names n{recorder, {}};
  n[NameKind::Link].copies = &recorder.links;
  n[NameKind::Joint].copies = &recorder.joints;
  n[NameKind::Geom].copies = &recorder.geoms;
  n[NameKind::Site].copies = &recorder.sites;
  n[NameKind::Tendon].copies = &recorder.tendons;
  // The world body can be referred to by name but is not among the named links walked below, so
  // its name is added by hand.
  n[NameKind::Link].names.insert("world");
  const auto& h = world.hierarchy;
  for (const auto& body : h.bodies) {
    if (body.free) n[NameKind::Joint].add(body.free->name);
  }
  auto links = h.iter_links();
  while (const auto* link = links.next()) {
    n[NameKind::Link].add(link->name);
    for (const auto& joint : link->joints) n[NameKind::Joint].add(joint.name);
    for (const auto& geom : link->geoms) n[NameKind::Geom].add(geom.name);
    for (const auto& site : link->sites) n[NameKind::Site].add(site.name);
  }
  for (const auto& geom : h.geoms) n[NameKind::Geom].add(geom.name);
  for (const auto& site : h.sites) n[NameKind::Site].add(site.name);
  for (const auto& tendon : world.tendon_set.joint_tendons) n[NameKind::Tendon].add(tendon.name);
  for (const auto& [name, mesh] : world.assets.meshes) n[NameKind::Mesh].names.insert(name);
  for (const auto& [name, material] : world.assets.materials) n[NameKind::Material].names.insert(name);
  for (const auto& [name, field] : world.assets.hfields) n[NameKind::HField].names.insert(name);
  return n;
}

/// The references of the model's records, collected before the compile consumes them.
class Collector {
 public:
  /// `message` holds one `{}`, the missing name.
  void need(NameKind kind, const std::string& name, std::string message, const std::string& info) {
    references_.push_back({kind, name, std::move(message), info});
  }

  // An absent optional reference is not an error and records nothing, which lets callers pass
  // optional attributes without testing them first.
  void need(NameKind kind, const std::optional<std::string>& name, std::string message, const std::string& info) {
    if (name) need(kind, *name, std::move(message), info);
  }

  // Moves the list out, so call it once, after the last reference has been recorded.
  std::vector<Reference> take() { return std::move(references_); }

 private:
  std::vector<Reference> references_;
};

// The wording differs between kinds and between callers, as with the two joint messages, so each
// reference carries its own template instead of check choosing one by kind.
constexpr const char* JOINT = "Joint name: '{}' not found in the model";
constexpr const char* TENDON_JOINT = "Joint name '{}' not found in the model";
constexpr const char* LINK = "invalid link name: {}";
constexpr const char* SITE = "Site {} not found";
constexpr const char* GEOM = "Geom name: '{}' not found in the model";
constexpr const char* TENDON = "invalid tendon name: {}";

// Attributes are recorded whatever the geom's type is, so a mesh or height field that is named
// must exist.
void collect_geom(Collector& c, const m::Geom& geom) {
  const std::string owner = tarven_utils::text::debug(geom.name.value_or("<unnamed>"));
  c.need(NameKind::Mesh, geom.mesh, "Mesh not found in assets: {} (geom " + owner + ")", geom.info);
  c.need(NameKind::Material, geom.material, "Material `{}` not found (geom " + owner + ")", geom.info);
  c.need(NameKind::HField, geom.hfield, "hfield not found in vsd assets: {} (geom " + owner + ")", geom.info);
}

/// The geoms of the body tree, walked with a stack in document order; attached models
/// were checked when their own files compiled.
void collect_geoms(Collector& c, const std::vector<m::WorldBody>& bodies) {
  // The stack holds pointers into the model's own node lists, so the model must not change during
  // the walk. An explicit stack also keeps deep nesting off the call stack.
  std::vector<const m::TreeNode*> stack;
  const auto push = [&](const std::vector<m::TreeNode>& nodes) {
    // Pushing in reverse makes the first node come off first. For g1, a body holding g2, then g3,
    // the pops give g1, the body, g2 and g3, which is document order.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) stack.push_back(&*it);
  };
  for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) push(it->child_nodes);
  while (!stack.empty()) {
    const m::TreeNode& node = *stack.back();
    stack.pop_back();
    // Bodies, frames and replicates only open up their children. Node types without a branch here
    // are dropped without recording anything.
    if (const auto* body = std::get_if<m::Body>(&node)) {
      push(body->child_nodes);
    } else if (const auto* frame = std::get_if<m::Frame>(&node)) {
      push(frame->nodes);
    } else if (const auto* copies = std::get_if<m::Replicate>(&node)) {
      push(copies->nodes);
    } else if (const auto* geom = std::get_if<m::Geom>(&node)) {
      collect_geom(c, *geom);
    }
  }
}

// Only the joints of fixed tendons are collected here; other tendon kinds in the section are not
// looked at.
void collect_tendons(Collector& c, const std::vector<m::Tendon>& sections) {
  for (const auto& section : sections) {
    for (const auto& fixed : section.fixed) {
      for (const auto& node : fixed.joint) c.need(NameKind::Joint, node.joint, TENDON_JOINT, node.info);
    }
  }
}

void collect_actuators(Collector& c, const std::vector<m::Actuator>& sections) {
  for (const auto& section : sections) {
    for (const auto& actuator : section.actuators) {
      std::visit(
          [&](const auto& a) {
            c.need(NameKind::Joint, a.joint, JOINT, a.info);
            c.need(NameKind::Tendon, a.tendon, TENDON, a.info);
            // The body attribute is read for Adhesion alone, and the compile-time test keeps that
            // access from being compiled for the other actuator types.
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, m::Adhesion>) {
              c.need(NameKind::Link, a.body, LINK, a.info);
            }
          },
          static_cast<const m::ActuatorType::variant&>(actuator));
    }
  }
}

// Shared by connect and weld, which both name their two sides by bodies or by sites.
template <class Element>
void collect_pairs(Collector& c, const std::vector<Element>& elements) {
  for (const auto& e : elements) {
    c.need(NameKind::Link, e.body1, LINK, e.info);
    c.need(NameKind::Link, e.body2, LINK, e.info);
    c.need(NameKind::Site, e.site1, SITE, e.info);
    c.need(NameKind::Site, e.site2, SITE, e.info);
  }
}

void collect_equalities(Collector& c, const std::vector<m::EqualitySet>& sections) {
  for (const auto& section : sections) {
    collect_pairs(c, section.connect);
    collect_pairs(c, section.weld);
    for (const auto& e : section.joint) {
      c.need(NameKind::Joint, e.joint1, JOINT, e.info);
      c.need(NameKind::Joint, e.joint2, JOINT, e.info);
    }
  }
}

void collect_excludes(Collector& c, const std::vector<m::Contact>& sections) {
  for (const auto& section : sections) {
    for (const auto& e : section.exclude) {
      c.need(NameKind::Link, e.body1, "invalid link id: {}", e.info);
      c.need(NameKind::Link, e.body2, "invalid link id: {}", e.info);
    }
  }
}

/// A frame sensor's object by its type; cameras are not compiled.
void collect_object(Collector& c, m::ObjectType type, const std::string& name, const std::string& info) {
  switch (type) {
    case m::ObjectType::Body:
    case m::ObjectType::Xbody: c.need(NameKind::Link, name, LINK, info); break;
    case m::ObjectType::Geom: c.need(NameKind::Geom, name, GEOM, info); break;
    case m::ObjectType::Site: c.need(NameKind::Site, name, SITE, info); break;
    case m::ObjectType::Camera: break;
  }
}

/// The sensor kinds the compile keeps; the others are passed over with a warning.
void collect_sensors(Collector& c, const std::vector<m::SensorSet>& sections) {
  for (const auto& s : sections) {
    // The lists in one braced group must share an element type, since the loop variable is deduced
    // from all of them; this is why the sensors are grouped and not put in a single loop.
    for (const auto* list : {&s.touchs, &s.accelerometers, &s.velocimeter, &s.gyros}) {
      for (const auto& e : *list) c.need(NameKind::Site, e.site, SITE, e.info);
    }
    for (const auto* list : {&s.jointposes, &s.jointvels}) {
      for (const auto& e : *list) c.need(NameKind::Joint, e.joint, JOINT, e.info);
    }
    for (const auto* list : {&s.subtreecom, &s.subtreelinvel, &s.subtreeangmom}) {
      for (const auto& e : *list) c.need(NameKind::Link, e.body, LINK, e.info);
    }
    for (const auto* list : {&s.framepos, &s.framequat, &s.framexaxis, &s.frameyaxis, &s.framezaxis, &s.framelinvel,
                             &s.frameangvel, &s.framelinacc}) {
      for (const auto& e : *list) {
        collect_object(c, e.object_type, e.object_name, e.info);
        // The reference frame counts only when its type and name are both given; with one of them
        // alone nothing is recorded.
        if (e.ref_type && e.ref_name) collect_object(c, *e.ref_type, *e.ref_name, e.info);
      }
    }
    for (const auto& e : s.contacts) {
      c.need(NameKind::Geom, e.geom1, GEOM, e.info);
      c.need(NameKind::Geom, e.geom2, GEOM, e.info);
      // Subtree entries name the root link of the subtree, so they are looked up as links just as
      // the bodies are.
      for (const auto* body : {&e.body1, &e.body2, &e.subtree1, &e.subtree2}) c.need(NameKind::Link, *body, LINK, e.info);
    }
    for (const auto& e : s.lidars) c.need(NameKind::Site, e.site, SITE, e.info);
  }
}

}  // namespace

// Must run while the model is still whole. Missing geom assets are reported ahead of missing
// tendon joints, and so on down this list.
References collect(const m::Mujoco& mujoco) {
  Collector c;
  collect_geoms(c, mujoco.bodies);
  collect_tendons(c, mujoco.tendon);
  collect_actuators(c, mujoco.actuator);
  collect_equalities(c, mujoco.equality);
  collect_excludes(c, mujoco.contact);
  collect_sensors(c, mujoco.sensor);
  return References{c.take()};
}

// Needs the finished world and the recorder filled during the same compile; with an earlier state
// of either, names that appear later would be reported as missing.
Result<void> check(const References& references, const vsd::World& world, const ReplicateRecorder& recorder) {
  const Names names = names_of(world, recorder);
  for (const auto& r : references.items) {
    if (names.has(r.kind, r.name)) continue;
    // The template is only known at run time, hence fmt::runtime. The info text is appended after
    // formatting, so braces in it are not read as placeholders.
    return std::unexpected(common::compile_error(fmt::format(fmt::runtime(r.message), r.name) + " " + r.info));
  }
  return {};
}

}  // namespace mjcf2vsd::compile::references
