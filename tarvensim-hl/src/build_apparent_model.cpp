/*
 * Flattens the scene's tree of bodies and links into arrays that refer to each other by index,
 * with one inertia kept beside each link. World geoms are added first and have no owner, then each
 * body in descriptor order. Each link tree is walked depth-first, so the links, joints and geoms
 * of one body form contiguous ranges. The first error ends the build and no partial model is
 * returned.
 */
#include "tarvensim_hl/compile/linktree/build_apparent_model.hpp"

#include <fmt/core.h>

#include "tarven_utils/text.hpp"
#include "tarvensim_hl/model/inertial/inertial.hpp"

namespace tarvensim_hl::compile::linktree {

namespace apparent = model::apparent;
namespace multibody = velkora_scene_descriptor::multibody;
using vsd2model::CompileError;
using vsd2model::InvalidScene;
using velkora_math::spatial::spatial_inertia::RigidBodyInertia;

namespace {

constexpr std::uint64_t kShapeAxisZ = 2;

// Holds the growing model. An index is the array's size just before its record is appended, so
// reading the size and appending must stay in step.
class ApparentModelBuilder {
public:
  explicit ApparentModelBuilder(const asset::MeshModelSet& meshes) : meshes_(meshes) {}

  std::expected<void, CompileError> add_world_geoms(const std::vector<multibody::geom::Geometry>& geoms) {
    for (const auto& geom : geoms) {
      if (auto added = add_geom(geom, std::nullopt); !added) return std::unexpected(added.error());
    }
    return {};
  }

  std::expected<void, CompileError> add_body(const multibody::body::Body& body) {
    // The body record is appended only at the end, yet its links and floating base already store
    // this index. That holds because no other body is added in between.
    const std::uint64_t body_index = build_.model.bodies.size();
    apparent::ApparentBody record;
    record.name = body.link.name;
    record.mocap = body.mocap;
    bool is_static = false;
    if (body.free) {
      record.kind = apparent::BodyKind::FloatingBase;
      record.floating_base = build_.model.floating_bases.size();
      build_.model.floating_bases.push_back(
          apparent::FloatingBase{body.free->name, body.free->friction_loss, body.free->armature, body_index, {}});
      // A repeated name here, as with body names below, makes the map point at the latest entry,
      // whereas repeated link, joint and geom names fail the build.
      if (body.free->name) build_.model.floating_base_names.insert_or_assign(*body.free->name, record.floating_base);
    } else if (!body.link.joints.empty()) {
      if (body.mocap) {
        return std::unexpected(CompileError(InvalidScene{fmt::format(
            "Mocap body {} must not have joints on its root link",
            tarven_utils::text::debug(body.link.name ? std::string_view(*body.link.name) : "<unnamed>"))}));
      }
      record.kind = apparent::BodyKind::JointType;
    } else {
      // With neither a free joint nor root joints the body is fixed, and only then does its root
      // start out static.
      record.kind = apparent::BodyKind::Fixed;
      is_static = true;
    }
    // Sizes taken before the walk become the range starts and the growth becomes the counts: 4
    // links before and 7 after give {4, 3}.
    const std::uint64_t first_link = build_.model.links.size();
    const std::uint64_t first_joint = build_.model.joints.size();
    const std::uint64_t first_geom = build_.model.geoms.size();
    if (auto built = build_links(body.link, body_index, is_static); !built) return built;
    record.links = {first_link, build_.model.links.size() - first_link};
    record.joints = {first_joint, build_.model.joints.size() - first_joint};
    record.geoms = {first_geom, build_.model.geoms.size() - first_geom};
    build_.model.bodies.push_back(std::move(record));
    if (body.link.name) build_.model.body_names.insert_or_assign(*body.link.name, body_index);
    return {};
  }

  // Moves the result out, so the builder is spent afterwards.
  ApparentModelBuild finish() && { return std::move(build_); }

private:
  // A link waiting to be visited. The pointer refers into the descriptor, which must stay
  // unchanged during the walk.
  struct Pending {
    const multibody::link::Link* link;
    std::optional<std::uint64_t> parent;
    bool is_static;
  };

  /// Depth-first pre-order with an explicit stack: a link, then its children's
  /// subtrees in descriptor order.
  std::expected<void, CompileError> build_links(const multibody::link::Link& root, std::uint64_t body, bool is_static) {
    std::vector<Pending> stack{{&root, std::nullopt, is_static}};
    while (!stack.empty()) {
      const Pending pending = stack.back();
      stack.pop_back();
      auto child_static = add_link(*pending.link, pending.parent, body, pending.is_static);
      if (!child_static) return std::unexpected(child_static.error());
      // add_link appends exactly one link, so the last index is the one just added, and the
      // children take it as their parent.
      const std::uint64_t index = build_.model.links.size() - 1;
      const auto& children = pending.link->children;
      // Children are pushed in reverse because the stack pops the last one first: for children A
      // and B, B is pushed before A, so A's whole subtree is numbered before B.
      for (auto child = children.rbegin(); child != children.rend(); ++child) {
        stack.push_back({&*child, index, *child_static});
      }
    }
    return {};
  }

  /// Appends one link with its joints and geometries; returns the static flag of its children.
  std::expected<bool, CompileError> add_link(const multibody::link::Link& link, std::optional<std::uint64_t> parent,
                                             std::uint64_t body, bool is_static) {
    const std::uint64_t index = build_.model.links.size();
    apparent::ApparentLink record;
    // The range must be taken before the loop below grows the joint array. The joints of one link
    // are appended together, so start and count describe them fully.
    if (!link.joints.empty()) record.joints = apparent::IndexRange{build_.model.joints.size(), link.joints.size()};
    for (const auto& joint : link.joints) {
      if (joint.name) {
        // The name is registered before the joint is appended, so the current size is the joint's
        // own index.
        if (!build_.model.joint_names.try_emplace(*joint.name, build_.model.joints.size()).second) {
          return std::unexpected(CompileError(InvalidScene{fmt::format("Duplicate joint name '{}'", *joint.name)}));
        }
      }
      build_.model.joints.push_back(apparent::ApparentJoint{joint, index, std::nullopt});
    }

    RigidBodyInertia inertia;
    // A link is static while neither it nor any ancestor has a joint and the body is fixed. In a
    // fixed base carrying a bracket that carries a hinged arm, base and bracket are static, while
    // the arm and everything below it are not.
    const bool children_static = is_static && link.joints.empty();
    // Static links keep the default inertia and skip the computation, so inertial data that would
    // be rejected on a moving link does not fail the build here.
    if (!children_static) {
      auto computed = model::inertial::compute_inertial_attrs(link.inertial, link.geoms, kShapeAxisZ, meshes_);
      if (!computed) return std::unexpected(inertia_error(computed.error(), link, index));
      inertia = *computed;
    }

    for (const auto& geom : link.geoms) {
      auto added = add_geom(geom, index);
      if (!added) return std::unexpected(added.error());
      record.geoms.push_back(*added);
    }

    record.parent = parent;
    record.name = link.name;
    record.local_rotation = link.local_rotation;
    record.local_translation = link.local_translation;
    record.body = body;
    record.gravcomp = link.gravcomp;
    record.disable_self_collision = link.disable_self_collision;
    if (link.name) {
      if (!build_.model.link_names.try_emplace(*link.name, index).second) {
        return std::unexpected(CompileError(InvalidScene{fmt::format("Duplicate link id '{}'", *link.name)}));
      }
    }
    build_.model.links.push_back(std::move(record));
    // Pre-order guarantees that the parent is already in the array. It is reached by index because
    // appending may have reallocated the links.
    if (parent) build_.model.links[*parent].children.push_back(index);
    // Static links get an entry too, so inertias[i] belongs to links[i].
    build_.inertias.inertias.push_back(inertia);
    return children_static;
  }

  // Returns the index of the new geom. World geoms pass no owner; link geoms pass their link's
  // index before that link is appended.
  std::expected<std::uint64_t, CompileError> add_geom(const multibody::geom::Geometry& geom,
                                                      std::optional<std::uint64_t> owner) {
    const std::uint64_t index = build_.model.geoms.size();
    // Unnamed geoms skip the name map, so any number of them can coexist.
    if (geom.name && !build_.model.geom_names.try_emplace(*geom.name, index).second) {
      return std::unexpected(CompileError(InvalidScene{fmt::format("Duplicate geom name '{}' ", *geom.name)}));
    }
    build_.model.geoms.push_back(apparent::ApparentGeometry{owner, geom});
    return index;
  }

  // Identifies the link by name and index. When one geometry is to blame, the general message is
  // replaced by the inner reason and that geometry is identified as well.
  static CompileError inertia_error(const model::inertial::Error& error, const multibody::link::Link& link,
                                    std::uint64_t index) {
    vsd2model::InvalidInertia out{error.message(), link.name, std::nullopt, index};
    if (const auto* geometry = std::get_if<model::inertial::GeometryError>(&error)) {
      out.reason = geometry->inner;
      out.geometry = vsd2model::InvalidInertiaGeometry{geometry->name, geometry->index};
    }
    return out;
  }

  // Held by reference and read for the inertias, so the mesh set must outlive the builder.
  const asset::MeshModelSet& meshes_;
  ApparentModelBuild build_;
};

}  // namespace

std::expected<ApparentModelBuild, CompileError> build_apparent_model(const velkora_scene_descriptor::World& world,
                                                                     const asset::MeshModelSet& meshes) {
  ApparentModelBuilder builder(meshes);
  if (auto added = builder.add_world_geoms(world.hierarchy.geoms); !added) return std::unexpected(added.error());
  for (const auto& body : world.hierarchy.bodies) {
    if (auto added = builder.add_body(body); !added) return std::unexpected(added.error());
  }
  return std::move(builder).finish();
}

}  // namespace tarvensim_hl::compile::linktree
