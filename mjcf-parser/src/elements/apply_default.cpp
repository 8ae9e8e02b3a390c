#include "mjcf_parser/elements/apply_default.hpp"

#include "mjcf_parser/elements/merge.hpp"

#include <type_traits>
#include <variant>

namespace mjcf_parser::model::default_ {
namespace {

/// Looks up the element's class and merges a copy of its template of this kind
/// into the element with `complete_from(copy, element)`.
template <class E, class T, class Complete>
ApplyResult complete_element(E& element, const DefaultMap& map, const InheritedClass& inherited,
                             const std::optional<T> DefaultClass::*kind, Complete complete_from) {
  const InheritedClass& name = element.class_ ? element.class_ : inherited;
  auto found = map.get_or_default(name);
  if (!found) return std::unexpected(std::move(found.error()));
  const DefaultClass* cls = *found;
  if (cls == nullptr || !(cls->*kind)) return {};
  complete_from(*(cls->*kind), element);
  return {};
}

/// Keep-existing merge of the element's own kind.
template <class E>
ApplyResult complete_same_kind(E& element, const DefaultMap& map, const InheritedClass& inherited,
                               const std::optional<E> DefaultClass::*kind) {
  return complete_element(element, map, inherited, kind, [](const E& tmpl, E& target) {
    (void)merge(target, tmpl, MergeMode::KeepExisting);
  });
}

template <class T>
ApplyResult apply_all(std::vector<T>& items, const DefaultMap& map, const InheritedClass& inherited) {
  for (T& item : items) {
    if (auto applied = apply_default(item, map, inherited); !applied) return applied;
  }
  return {};
}

/// A body or the world body: its child nodes, then its joints, with the class it
/// hands down.
template <class B>
ApplyResult apply_body(B& body, const DefaultMap& map, const InheritedClass& inherited) {
  const InheritedClass handed_down = body.child_class ? body.child_class : inherited;
  if (auto applied = apply_all(body.child_nodes, map, handed_down); !applied) return applied;
  return apply_all(body.joints, map, handed_down);
}

}  // namespace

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
ApplyResult apply_default(Fixed& e, const DefaultMap& m, const InheritedClass& c) {
  return complete_element(e, m, c, &DefaultClass::tendon,
                          [](const TendonAttrs& tmpl, Fixed& target) { merge_to(tmpl, target); });
}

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

ApplyResult apply_default(TreeNode& node, const DefaultMap& map, const InheritedClass& inherited) {
  return std::visit(
      [&](auto& payload) -> ApplyResult {
        using P = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<P, Body>) {
          return apply_body(payload, map, inherited);
        } else if constexpr (std::is_same_v<P, Frame>) {
          return apply_all(payload.nodes, map, payload.childclass ? payload.childclass : inherited);
        } else if constexpr (std::is_same_v<P, Replicate>) {
          return apply_all(payload.nodes, map, inherited);
        } else if constexpr (std::is_same_v<P, GaussianSplat> || std::is_same_v<P, Attach>) {
          return {};
        } else {
          return apply_default(payload, map, inherited);
        }
      },
      static_cast<TreeNode::variant&>(node));
}

ApplyResult apply_default(Mujoco& mujoco, const DefaultMap& map) {
  const InheritedClass none;
  for (WorldBody& world : mujoco.bodies) {
    if (auto applied = apply_body(world, map, none); !applied) return applied;
  }
  for (Actuator& section : mujoco.actuator) {
    for (ActuatorType& actuator : section.actuators) {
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
