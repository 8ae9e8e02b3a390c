/*
 * Checks a robot's joints and links with plain lookups by name, and stops at the first problem
 * with a message that ends in a line number or carries one. The joint check settles the shape of
 * the tree: names that exist, one parent per link, no cycle. The root check builds on that shape,
 * since its walk down the welded links keeps no record of visited ones and ends only where joints
 * form no cycle. Both the root check and the world compiler take their idea of a freed link from
 * the same function, so they agree on which links are roots.
 */
#include "convert/tree_checks.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include <fmt/core.h>
#include <fmt/format.h>

namespace urdf2vsd::convert::world {

namespace {

/// The joints on the cycle, parent to child, starting at the first in the document.
std::string cycle_message(std::vector<const urdf::Joint*> cycle) {
  std::reverse(cycle.begin(), cycle.end());
  const auto first = std::min_element(cycle.begin(), cycle.end(),
                                      [](const urdf::Joint* a, const urdf::Joint* b) { return a->line < b->line; });
  std::rotate(cycle.begin(), first, cycle.end());
  std::vector<std::string> names;
  for (const urdf::Joint* joint : cycle) names.push_back(fmt::format("`{}`", joint->name));
  // A single joint closes a cycle when its parent and child are the same link.
  if (names.size() == 1) return fmt::format("joint {} forms a cycle at line: {}", names[0], cycle[0]->line);
  return fmt::format("joints {} form a cycle at line: {}", fmt::join(names, ", "), cycle[0]->line);
}

/// Whether the joint welds its child to its parent: it compiles to no joint.
bool welds(const urdf::Joint& joint) {
  // Floating matters here only when `freed_links` came back empty: the mass check skips freed
  // children before it follows a weld.
  return joint.type == urdf::JointType::Fixed || joint.type == urdf::JointType::Floating ||
         joint.type == urdf::JointType::Planar;
}

// A mass of exactly 0.0 counts as none, and then one visual or collision is enough.
bool has_mass(const urdf::Link& link) {
  return link.inertial.mass != 0.0 || !link.visuals.empty() || !link.collisions.empty();
}

}  // namespace

// The order of the three passes matters: the upward walk at the end follows one parent per link by
// name, which makes sense only once the names exist and second parents are refused.
std::expected<void, std::string> check_joint_links(const urdf::Robot& robot) {
  std::set<std::string> links;
  for (const auto& link : robot.links) links.insert(link.name);
  for (const auto& joint : robot.joints) {
    // The parent is tested first, so a joint with both names missing reports its parent.
    for (const auto& [which, link] : {std::pair{"parent", &joint.parent}, std::pair{"child", &joint.child}}) {
      if (!links.contains(*link)) {
        return std::unexpected(fmt::format("joint `{}` names {} link `{}`, which does not exist at line: {}",
                                           joint.name, which, *link, joint.line));
      }
    }
  }
  std::map<std::string, const urdf::Joint*> parent_joint;
  for (const auto& joint : robot.joints) {
    if (!parent_joint.emplace(joint.child, &joint).second) {
      return std::unexpected(fmt::format("{} has multiple parent joint at line: {}", joint.child, joint.line));
    }
  }
  // Each link has at most one parent: walking up from every link either reaches a
  // root or comes back to a link of the same walk, which closes a cycle.
  enum class State { unseen, on_walk, done };
  // A link not yet in the map reads as `unseen` because that enumerator is the zero value; it has
  // to stay first in the enum.
  std::map<std::string, State> state;
  for (const auto& start : robot.links) {
    std::vector<const std::string*> walk;
    const std::string* at = &start.name;
    while (state[*at] == State::unseen) {
      state[*at] = State::on_walk;
      walk.push_back(at);
      const auto up = parent_joint.find(*at);
      if (up == parent_joint.end()) break;
      at = &up->second->parent;
    }
    // A walk that stopped at a root also leaves that root `on_walk`; only the parent joint tells
    // it from a closed cycle.
    if (state[*at] == State::on_walk && parent_joint.contains(*at)) {
      // The walk may have entered the cycle from a branch hanging below it, so the links before
      // the repeated one are dropped.
      const auto from = std::find_if(walk.begin(), walk.end(), [&](const std::string* link) { return *link == *at; });
      std::vector<const urdf::Joint*> cycle;
      for (auto link = from; link != walk.end(); ++link) cycle.push_back(parent_joint.at(**link));
      return std::unexpected(cycle_message(std::move(cycle)));
    }
    // Later walks stop as soon as they reach a finished link, so no link is climbed through twice.
    for (const std::string* link : walk) state[*link] = State::done;
  }
  return {};
}

std::set<std::string> freed_links(const urdf::Robot& robot) {
  std::set<std::string> freed;
  // This loop has to finish before any link is freed: one joint with `world` as its child, of
  // whatever type, empties the whole result.
  for (const auto& joint : robot.joints) {
    if (joint.child == "world") return {};
  }
  for (const auto& joint : robot.joints) {
    if (joint.type == urdf::JointType::Floating) freed.insert(joint.child);
  }
  return freed;
}

std::expected<void, std::string> check_root_masses(const urdf::Robot& robot) {
  const std::set<std::string> freed = freed_links(robot);
  std::set<std::string> children;
  std::map<std::string, std::vector<const urdf::Joint*>> joints_below;
  for (const auto& joint : robot.joints) {
    // A freed child is not recorded as a child, which makes it a root to weigh below. Its joint
    // still enters `joints_below`, hence the second test on `freed` during the walk.
    if (!freed.contains(joint.child)) children.insert(joint.child);
    joints_below[joint.parent].push_back(&joint);
  }
  std::map<std::string, const urdf::Link*> links;
  for (const auto& link : robot.links) links.emplace(link.name, &link);
  for (const auto& root : robot.links) {
    if (children.contains(root.name) || root.name == "world") continue;
    bool massive = false;
    std::vector<const urdf::Link*> welded{&root};
    while (!welded.empty() && !massive) {
      const urdf::Link* link = welded.back();
      welded.pop_back();
      massive = has_mass(*link);
      for (const urdf::Joint* joint : joints_below[link->name]) {
        const auto child = links.find(joint->child);
        // Mass counts only across welds. A massless base passes with a heavy plate on a fixed
        // joint, but not with the same plate on a revolute joint, because the plate then moves on
        // its own.
        if (welds(*joint) && !freed.contains(joint->child) && child != links.end()) {
          welded.push_back(child->second);
        }
      }
    }
    if (massive) continue;
    return std::unexpected(fmt::format(
        "root link `{0}` has no mass at line: {1}: a URDF root link floats freely here; fix the base to the ground "
        "with a fixed joint from a link named `world` (<link name=\"world\"/> and <joint type=\"fixed\"> with "
        "<parent link=\"world\"/> and <child link=\"{0}\"/>), or give `{0}` an <inertial> with a positive <mass>",
        root.name, root.line));
  }
  return {};
}

}  // namespace urdf2vsd::convert::world
