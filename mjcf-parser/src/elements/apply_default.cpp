/*
 * Fills attributes that elements leave unset from the templates of their default class. The entry
 * point for a whole Mujoco walks the world bodies first, then actuators, equalities, tendons and
 * assets, and stops at the first class lookup that fails. Each typed overload only picks which
 * member of DefaultClass serves as template; complete_element does the lookup and the merge.
 * Inside the body tree, apply_tree carries the class handed down by enclosing bodies and frames,
 * while the other sections start from no inherited class. Elements are changed in place, so those
 * completed before an error stay completed.
 */
#include "mjcf_parser/elements/apply_default.hpp"

#include "mjcf_parser/elements/merge.hpp"

#include <cstddef>

#include <fmt/format.h>
#include <span>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace mjcf_parser::model::default_ {
namespace {

/// Looks up the element's class and merges a copy of its template of this kind
/// into the element with `complete_from(copy, element)`.
template <class E, class T, class Complete>
ApplyResult complete_element(E& element, const DefaultMap& map, const InheritedClass& inherited,
                             const std::optional<T> DefaultClass::*kind, Complete complete_from) {
  // The element's own class replaces the inherited one rather than adding to it: a geom with class
  // "a" under a childclass "b" is completed from "a" alone. Both operands are lvalues, so this
  // binds to the existing object without a copy.
  const InheritedClass& name = element.class_ ? element.class_ : inherited;
  auto found = map.get_or_default(name);
  // Named at the element that asks for the class (for a `childclass`, the first element
  // it reaches), with its own line.
  if (!found) return std::unexpected(ParseError::validation(fmt::format("{} {}", found.error().message(), element.info)));
  const DefaultClass* cls = *found;
  // Success without a change covers two cases: the lookup yields no class, or the class has no
  // template of this kind.
  if (cls == nullptr || !(cls->*kind)) return {};
  complete_from(*(cls->*kind), element);
  return {};
}

/// Keep-existing merge of the element's own kind.
template <class E>
ApplyResult complete_same_kind(E& element, const DefaultMap& map, const InheritedClass& inherited,
                               const std::optional<E> DefaultClass::*kind) {
  // The result of merge is dropped, so the only error that can come out of here is a failed class
  // lookup.
  return complete_element(element, map, inherited, kind, [](const E& tmpl, E& target) {
    (void)merge(target, tmpl, MergeMode::KeepExisting);
  });
}

template <class T>
ApplyResult apply_all(std::vector<T>& items, const DefaultMap& map, const InheritedClass& inherited) {
  // Stops at the first failure; items before it keep what they were given, and items after it are
  // untouched.
  for (T& item : items) {
    if (auto applied = apply_default(item, map, inherited); !applied) return applied;
  }
  return {};
}

/// The body-tree nodes of `nodes` and everything nested in them, in document order,
/// then `joints` (the joints of the body holding `nodes`, or none). A body's child
/// nodes come before its joints. The walk keeps its own stack; every class pointer
/// points into the tree, which does not change shape while it is walked.
ApplyResult apply_tree(std::span<TreeNode> nodes, std::vector<Joint>* joints, const InheritedClass& inherited,
                       const DefaultMap& map) {
  // One list of siblings still being walked. `next` indexes the sibling to visit when this level
  // is on top again, and `inherited` is the class for both `nodes` and `joints`.
  struct Level {
    std::span<TreeNode> nodes;
    std::size_t next;
    const InheritedClass* inherited;
    std::vector<Joint>* joints;  // completed once `nodes` are
  };
  std::vector<Level> stack{{nodes, 0, &inherited, joints}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.nodes.size()) {
      // The joints pointer and the class reference are taken out before the pop, because `level`
      // refers into the stack and dies with it. The class itself lives in the tree or with the
      // caller, so `cls` stays valid.
      std::vector<Joint>* done = level.joints;
      const InheritedClass& cls = *level.inherited;
      stack.pop_back();
      if (done != nullptr) {
        if (auto applied = apply_all(*done, map, cls); !applied) return applied;
      }
      continue;
    }
    // The index moves on before the visit, since a push_back in the visitor may reallocate the
    // stack and leave `level` dangling. For the same reason `level` must not be used after the
    // visit.
    TreeNode& node = level.nodes[level.next++];
    const InheritedClass& cls = *level.inherited;
    ApplyResult applied = std::visit(
        [&](auto& payload) -> ApplyResult {
          using P = std::decay_t<decltype(payload)>;
          if constexpr (std::is_same_v<P, Body>) {
            // A body's own child_class governs its child nodes and its joints; without one, the
            // pointer from the level above is passed on. With body A (child_class "a") holding
            // body B (none), B's joints also resolve against "a".
            stack.push_back({payload.child_nodes, 0, payload.child_class ? &payload.child_class : &cls, &payload.joints});
          } else if constexpr (std::is_same_v<P, Frame>) {
            // A frame can change the handed-down class as a body does, but it has no joints to
            // complete afterwards.
            stack.push_back({payload.nodes, 0, payload.childclass ? &payload.childclass : &cls, nullptr});
          } else if constexpr (std::is_same_v<P, Replicate>) {
            // A replicate has no class of its own here, so its nodes see the same class as the
            // replicate itself.
            stack.push_back({payload.nodes, 0, &cls, nullptr});
          } else if constexpr (!std::is_same_v<P, GaussianSplat> && !std::is_same_v<P, Attach>) {
            // Leaf elements go to their typed overload, which does not come back into this walk. A
            // splat or an attach takes no defaults and falls through to the empty result.
            return apply_default(payload, map, cls);
          }
          return {};
        },
        static_cast<TreeNode::variant&>(node));
    if (!applied) return applied;
  }
  return {};
}

}  // namespace

// The member pointer selects the template, and its type must match the element: complete_same_kind
// only accepts an optional of the same type as `e`.
ApplyResult apply_default(Geom& e, const DefaultMap& m, const InheritedClass& c) {
  return complete_same_kind(e, m, c, &DefaultClass::geom);
}
ApplyResult apply_default(Joint& e, const DefaultMap& m, const InheritedClass& c) {
  return complete_same_kind(e, m, c, &DefaultClass::joint);
}
ApplyResult apply_default(Site& e, const DefaultMap& m, const InheritedClass& c) {
  return complete_same_kind(e, m, c, &DefaultClass::site);
}
ApplyResult apply_default(Camera& e, const DefaultMap& m, const InheritedClass& c) {
  return complete_same_kind(e, m, c, &DefaultClass::camera);
}
ApplyResult apply_default(Light& e, const DefaultMap& m, const InheritedClass& c) {
  return complete_same_kind(e, m, c, &DefaultClass::light);
}
ApplyResult apply_default(General& e, const DefaultMap& m, const InheritedClass& c) {
  return complete_same_kind(e, m, c, &DefaultClass::general);
}
ApplyResult apply_default(Motor& e, const DefaultMap& m, const InheritedClass& c) {
  return complete_same_kind(e, m, c, &DefaultClass::motor);
}
ApplyResult apply_default(Position& e, const DefaultMap& m, const InheritedClass& c) {
  return complete_same_kind(e, m, c, &DefaultClass::position);
}
ApplyResult apply_default(Velocity& e, const DefaultMap& m, const InheritedClass& c) {
  return complete_same_kind(e, m, c, &DefaultClass::velocity);
}
ApplyResult apply_default(Adhesion& e, const DefaultMap& m, const InheritedClass& c) {
  return complete_same_kind(e, m, c, &DefaultClass::adhesion);
}
ApplyResult apply_default(Mesh& e, const DefaultMap& m, const InheritedClass& c) {
  return complete_same_kind(e, m, c, &DefaultClass::mesh);
}
ApplyResult apply_default(Material& e, const DefaultMap& m, const InheritedClass& c) {
  return complete_same_kind(e, m, c, &DefaultClass::material);
}
// A fixed tendon is not the type its template is stored as: the class keeps a TendonAttrs, so the
// merge goes through merge_to instead of the same-kind merge.
ApplyResult apply_default(Fixed& e, const DefaultMap& m, const InheritedClass& c) {
  return complete_element(e, m, c, &DefaultClass::tendon,
                          [](const TendonAttrs& tmpl, Fixed& target) { merge_to(tmpl, target); });
}

// Shared by the three equality elements, which all draw on the single Equality template of the
// class; merge_to is chosen by the target type.
template <class C>
static ApplyResult apply_equality(C& e, const DefaultMap& m, const InheritedClass& c) {
  return complete_element(e, m, c, &DefaultClass::equality,
                          [](const Equality& tmpl, C& target) { merge_to(tmpl, target); });
}
ApplyResult apply_default(EqualityConnect& e, const DefaultMap& m, const InheritedClass& c) {
  return apply_equality(e, m, c);
}
ApplyResult apply_default(EqualityWeld& e, const DefaultMap& m, const InheritedClass& c) {
  return apply_equality(e, m, c);
}
ApplyResult apply_default(EqualityJoint& e, const DefaultMap& m, const InheritedClass& c) {
  return apply_equality(e, m, c);
}

// Treats the node as a list of one, so its siblings are left alone. No joints are passed, yet a
// body's own joints are still completed through the level the walk pushes for it.
ApplyResult apply_default(TreeNode& node, const DefaultMap& map, const InheritedClass& inherited) {
  return apply_tree(std::span<TreeNode>(&node, 1), nullptr, inherited, map);
}

ApplyResult apply_default(Mujoco& mujoco, const DefaultMap& map) {
  // Must outlive the calls below, because the walk keeps pointers to the class it is given.
  const InheritedClass none;
  for (WorldBody& world : mujoco.bodies) {
    const InheritedClass& handed_down = world.child_class ? world.child_class : none;
    if (auto applied = apply_tree(world.child_nodes, &world.joints, handed_down, map); !applied) return applied;
  }
  for (Actuator& section : mujoco.actuator) {
    for (ActuatorType& actuator : section.actuators) {
      // Actuators are not nested in the body tree, so an actuator without a class of its own is
      // looked up with the empty one.
      auto applied = std::visit([&](auto& a) { return apply_default(a, map, none); },
                                static_cast<ActuatorType::variant&>(actuator));
      if (!applied) return applied;
    }
  }
  for (EqualitySet& section : mujoco.equality) {
    if (auto applied = apply_all(section.connect, map, none); !applied) return applied;
    if (auto applied = apply_all(section.joint, map, none); !applied) return applied;
    if (auto applied = apply_all(section.weld, map, none); !applied) return applied;
  }
  for (Tendon& section : mujoco.tendon) {
    if (auto applied = apply_all(section.fixed, map, none); !applied) return applied;
  }
  for (Asset& section : mujoco.asset) {
    if (auto applied = apply_all(section.materials, map, none); !applied) return applied;
    if (auto applied = apply_all(section.meshes, map, none); !applied) return applied;
  }
  return {};
}

}  // namespace mjcf_parser::model::default_
