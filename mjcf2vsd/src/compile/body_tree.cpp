#include "mjcf2vsd/compile/body_tree.hpp"

#include <tarven_utils/plain_log.hpp>
#include <tarven_utils/text.hpp>

#include "mjcf2vsd/compile/body/attach.hpp"
#include "mjcf2vsd/compile/body/camera.hpp"
#include "mjcf2vsd/compile/body/geom.hpp"
#include "mjcf2vsd/compile/body/light.hpp"
#include "mjcf2vsd/compile/body/site.hpp"
#include "mjcf2vsd/compile/inertia.hpp"
#include "mjcf2vsd/compile/meta.hpp"
#include "mjcf2vsd/compile/multibody.hpp"
#include "mjcf2vsd/compile/replicate.hpp"

#include <algorithm>

namespace mjcf2vsd::compile::multibody {

namespace {

namespace vsd = velkora_scene_descriptor;
using common::Result;
using mjcf_parser::model::JointType;
using vsd::World;

constexpr std::string_view TARGET = "mjcf2vsd::compile::multibody";

Result<World> merged(World accumulator, World fragment) {
  if (auto merge = accumulator.merge(std::move(fragment)); !merge) {
    return std::unexpected(common::compile_error(merge.error()));
  }
  return accumulator;
}

// A fragment holding one compiled object in the given hierarchy list.
template <auto List, class Record>
Result<World> single(Result<Record> compiled) {
  if (!compiled) return std::unexpected(compiled.error());
  World fragment;
  (fragment.hierarchy.*List).push_back(std::move(*compiled));
  return fragment;
}

// The free joint of a body: its <freejoint>, else the first joint of type free (taken out of
// the list). Nothing else may be free.
Result<std::optional<vsd::multibody::joint::FreeJoint>> take_free_joint(mjcf_parser::model::Body& body) {
  if (body.free_joint) {
    if (!body.joints.empty()) {
      return std::unexpected(common::compile_error("<freejoint> can not be defined together with <joint> at " +
                                                   tarven_utils::text::debug(body.name)));
    }
    return vsd::multibody::joint::FreeJoint{body.free_joint->name, 0.0f, 0.0f};
  }
  auto free = std::ranges::find_if(body.joints, [](const auto& joint) { return joint.type_ == JointType::free; });
  if (free == body.joints.end()) return std::nullopt;
  vsd::multibody::joint::FreeJoint out{free->name, free->frictionloss.value_or(0.0f), free->armature.value_or(0.0f)};
  body.joints.erase(free);
  return out;
}

std::string name_or_unnamed(const std::optional<std::string>& name) { return name ? *name : "<unnamed>"; }

// A nested body never floats: its free joint and mocap flag are dropped.
void warn_dropped(const vsd::multibody::body::Body& nested) {
  if (nested.free) {
    tarven_utils::plain_log::warn(TARGET, [&] {
      return "free joint of nested body " + name_or_unnamed(nested.link.name) + " is dropped";
    });
  }
  if (nested.mocap) {
    tarven_utils::plain_log::warn(TARGET, [&] {
      return "mocap of nested body " + name_or_unnamed(nested.link.name) + " is dropped";
    });
  }
}

template <class L>
void append(L& to, L& from) {
  std::move(from.begin(), from.end(), std::back_inserter(to));
  from.clear();
}

// Takes the hierarchy of a child's fragment into the link; the rest is merged into `accumulator`.
Result<World> absorb(vsd::multibody::link::Link& link, World accumulator, World fragment) {
  auto& hierarchy = fragment.hierarchy;
  for (auto& nested : hierarchy.bodies) {
    warn_dropped(nested);
    link.children.push_back(std::move(nested.link));
  }
  hierarchy.bodies.clear();
  append(link.geoms, hierarchy.geoms);
  append(link.lights, hierarchy.lights);
  append(link.cameras, hierarchy.cameras);
  append(link.sites, hierarchy.sites);
  append(link.gaussian_splats, hierarchy.gaussian_splats);
  return merged(std::move(accumulator), std::move(fragment));
}

}  // namespace

Result<World> compile(std::vector<mjcf_parser::model::WorldBody> bodies, const context::TreeContext& ctx) {
  World accumulator;
  for (auto& section : bodies) {
    for (auto& child : section.child_nodes) {
      auto fragment = compile_tree_node(std::move(child), ctx);
      if (!fragment) return std::unexpected(fragment.error());
      auto next = merged(std::move(accumulator), std::move(*fragment));
      if (!next) return std::unexpected(next.error());
      accumulator = std::move(*next);
    }
  }
  return accumulator;
}

Result<World> compile(mjcf_parser::model::Body body, const context::TreeContext& ctx) {
  vsd::multibody::link::Link link;
  auto rotation = common::OrientationCompiler::of(body).compile(ctx.options, body.info);
  if (!rotation) return std::unexpected(rotation.error());
  if (body.inertial) {
    auto inertial = inertia::compile(std::move(*body.inertial), ctx.options);
    if (!inertial) return std::unexpected(inertial.error());
    link.inertial = *inertial;
  }
  link.name = body.name;
  link.local_translation =
      body.pos ? Eigen::Vector3f((*body.pos)[0], (*body.pos)[1], (*body.pos)[2]) : Eigen::Vector3f::Zero();
  link.local_rotation = *rotation;
  link.gravcomp = body.gravcomp;

  auto free = take_free_joint(body);
  if (!free) return std::unexpected(free.error());
  for (auto& joint : body.joints) {
    if (joint.type_ == JointType::free) {
      return std::unexpected(common::compile_error("multiple <joint type=\"free\"> are defined at " +
                                                   tarven_utils::text::debug(body.name)));
    }
    auto compiled = compile(std::move(joint), ctx.options);
    if (!compiled) return std::unexpected(compiled.error());
    link.joints.push_back(std::move(*compiled));
  }

  World accumulator;
  for (auto& child : body.child_nodes) {
    auto fragment = compile_tree_node(std::move(child), ctx);
    if (!fragment) return std::unexpected(fragment.error());
    auto next = absorb(link, std::move(accumulator), std::move(*fragment));
    if (!next) return std::unexpected(next.error());
    accumulator = std::move(*next);
  }
  accumulator.hierarchy.bodies.push_back(vsd::multibody::body::Body{std::move(link), body.mocap, *free});
  return accumulator;
}

Result<World> compile_tree_node(mjcf_parser::model::TreeNode node, const context::TreeContext& ctx) {
  using H = vsd::multibody::hierarchy::Hierarchy;
  namespace m = mjcf_parser::model;
  const auto& options = ctx.options;
  return std::visit(
      [&](auto&& element) -> Result<World> {
        using E = std::decay_t<decltype(element)>;
        if constexpr (std::is_same_v<E, m::Body>) {
          return compile(std::move(element), ctx);
        } else if constexpr (std::is_same_v<E, m::Replicate>) {
          return replicate::compile(std::move(element), ctx);
        } else if constexpr (std::is_same_v<E, m::Frame>) {
          return meta::compile(std::move(element), ctx);
        } else if constexpr (std::is_same_v<E, m::Attach>) {
          return body::attach::compile(element, ctx);
        } else if constexpr (std::is_same_v<E, m::Geom>) {
          auto geometry = body::geom::compile(std::move(element), options);
          if (!geometry) return std::unexpected(geometry.error());
          World fragment;
          if (*geometry) fragment.hierarchy.geoms.push_back(std::move(**geometry));
          return fragment;
        } else if constexpr (std::is_same_v<E, m::Site>) {
          return single<&H::sites>(body::compile(std::move(element), options));
        } else if constexpr (std::is_same_v<E, m::Camera>) {
          return single<&H::cameras>(body::camera::compile(std::move(element), options));
        } else if constexpr (std::is_same_v<E, m::Light>) {
          return single<&H::lights>(body::light::compile(std::move(element), options));
        } else {
          static_assert(std::is_same_v<E, m::GaussianSplat>);
          return single<&H::gaussian_splats>(body::compile(std::move(element), options));
        }
      },
      static_cast<std::variant<m::Body, m::Replicate, m::Frame, m::Geom, m::Site, m::GaussianSplat, m::Light,
                               m::Camera, m::Attach>&&>(node));
}

}  // namespace mjcf2vsd::compile::multibody
