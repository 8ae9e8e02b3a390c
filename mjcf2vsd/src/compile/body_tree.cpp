/*
 * Compiles the body tree into a single world fragment by walking it with an explicit stack. Each
 * node is opened into either a finished leaf fragment or an element with children; every finished
 * fragment is delivered to its parent, and an element whose children are done is finished into a
 * fragment of its own. Bodies take their children's hierarchy into their link, frames move each
 * child into place, and replicates turn their merged children into copies. Replicates are
 * registered in the shared recorder when opened, and a failed walk shrinks that list back to its
 * earlier length.
 */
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
#include "velkora_scene_descriptor/tools/world_accumulator.hpp"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace mjcf2vsd::compile::multibody {

namespace {

namespace vsd = velkora_scene_descriptor;
using common::LoadError;
using common::Result;
using mjcf_parser::model::JointType;
using vsd::CheckResult;
using vsd::World;
using vsd::tools::WorldAccumulator;

constexpr std::string_view TARGET = "mjcf2vsd::compile::multibody";

// A fragment holding one compiled object in the given hierarchy list.
template <auto List, class Record>
Result<World> single(Result<Record> compiled) {
  // Lets the caller pass a compile result straight in: an error is forwarded and no fragment is
  // built.
  if (!compiled) return std::unexpected(compiled.error());
  World fragment;
  (fragment.hierarchy.*List).push_back(std::move(*compiled));
  return fragment;
}

// The free joint of a body: its <freejoint>, else the first joint of type free (taken out of
// the list). Nothing else may be free.
/// The body's name quoted, or "unnamed body".
std::string body_name(const mjcf_parser::model::Body& body) {
  return body.name ? tarven_utils::text::debug(*body.name) : std::string("unnamed body");
}

// Removes the joint it finds from body.joints, so a free joint still in the list afterwards is a
// second one. The caller relies on this to detect duplicates.
Result<std::optional<vsd::multibody::joint::FreeJoint>> take_free_joint(mjcf_parser::model::Body& body) {
  if (body.free_joint) {
    // The two forms exclude each other even if the listed joints are hinges or slides. A
    // <freejoint> carries just a name, so its friction loss and armature are zero.
    if (!body.joints.empty()) {
      return std::unexpected(common::compile_error("<freejoint> can not be defined together with <joint> at " +
                                                   body_name(body)));
    }
    return vsd::multibody::joint::FreeJoint{body.free_joint->name, 0.0f, 0.0f};
  }
  auto free = std::ranges::find_if(body.joints, [](const auto& joint) { return joint.type_ == JointType::free; });
  if (free == body.joints.end()) return std::nullopt;
  // Copied out before the erase, which invalidates the iterator.
  vsd::multibody::joint::FreeJoint out{free->name, free->frictionloss.value_or(0.0f), free->armature.value_or(0.0f)};
  body.joints.erase(free);
  return out;
}

std::string name_or_unnamed(const std::optional<std::string>& name) { return name ? *name : "<unnamed>"; }

// A nested body never floats: its free joint and mocap flag are dropped.
void warn_dropped(const vsd::multibody::body::Body& nested) {
  // Must be called before the link is moved away, since the messages read its name.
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
  // Moved-from elements stay in the source list until cleared; without this they would be merged
  // again as hollow objects.
  from.clear();
}

// Takes the hierarchy of a child's fragment into the link; the rest is merged into `accumulator`.
CheckResult absorb(vsd::multibody::link::Link& link, WorldAccumulator& accumulator, World fragment) {
  auto& hierarchy = fragment.hierarchy;
  for (auto& nested : hierarchy.bodies) {
    // Only the link of a nested body is kept, so this is the last point at which its free joint
    // and mocap flag can be reported.
    warn_dropped(nested);
    link.children.push_back(std::move(nested.link));
  }
  hierarchy.bodies.clear();
  append(link.geoms, hierarchy.geoms);
  append(link.lights, hierarchy.lights);
  append(link.cameras, hierarchy.cameras);
  append(link.sites, hierarchy.sites);
  append(link.gaussian_splats, hierarchy.gaussian_splats);
  // By now the lists of bodies, geoms, lights, cameras, sites and splats are empty, so the merge
  // carries just the rest of the fragment and adds none of those objects twice.
  return accumulator.merge(std::move(fragment));
}

// The link of a <body> before its children: pose, inertial, name and joints.
struct OpenBody {
  vsd::multibody::link::Link link;
  bool mocap = false;
  std::optional<vsd::multibody::joint::FreeJoint> free;
};

struct OpenFrame {
  vsd::multibody::hierarchy::Placement placement;
};

struct OpenReplicate {
  mjcf_parser::model::Replicate replicate;
  // The value returned when the replicate was registered; finish passes it on so that the copies
  // are tied to the same registration.
  std::size_t instance = 0;
};

// The <worldbody> sections: their children in document order.
struct OpenSections {};

// An element whose children are being compiled, on the explicit stack of the tree walk:
// its children, the next one to compile, and what the compiled ones merged into.
struct Open {
  using Element = std::variant<OpenSections, OpenBody, OpenFrame, OpenReplicate>;
  Open(Element opened, std::vector<mjcf_parser::model::TreeNode> nodes)
      : element(std::move(opened)), children(std::move(nodes)) {}

  Element element;
  std::vector<mjcf_parser::model::TreeNode> children;
  // Index of the next child to open. Children before it have been moved from and must not be read
  // again.
  std::size_t next = 0;
  WorldAccumulator accumulator;
};

// Does all the work on a body that does not depend on its children, so a bad pose, inertial or
// joint is reported before any child is compiled.
Result<Open> open_body(mjcf_parser::model::Body body, const context::TreeContext& ctx) {
  vsd::multibody::link::Link link;
  auto rotation = common::OrientationCompiler::of(body).compile(ctx.options, body.info);
  if (!rotation) return std::unexpected(rotation.error());
  if (body.inertial) {
    auto inertial = inertia::compile(std::move(*body.inertial), ctx.options);
    if (!inertial) return std::unexpected(inertial.error());
    link.inertial = *inertial;
  }
  // Copied, not moved, because the joint errors further down still read body.name.
  link.name = body.name;
  link.local_translation =
      body.pos ? Eigen::Vector3f((*body.pos)[0], (*body.pos)[1], (*body.pos)[2]) : Eigen::Vector3f::Zero();
  link.local_rotation = *rotation;
  link.gravcomp = body.gravcomp;

  // Has to run before the loop below, which treats each free joint it meets as a surplus one. With
  // two joints of type free, the first is taken here and the second causes the error.
  auto free = take_free_joint(body);
  if (!free) return std::unexpected(free.error());
  for (auto& joint : body.joints) {
    if (joint.type_ == JointType::free) {
      return std::unexpected(common::compile_error("multiple <joint type=\"free\"> are defined at " +
                                                   body_name(body)));
    }
    auto compiled = compile(std::move(joint), ctx.options);
    if (!compiled) return std::unexpected(compiled.error());
    link.joints.push_back(std::move(*compiled));
  }
  return Open{OpenBody{std::move(link), body.mocap, *free}, std::move(body.child_nodes)};
}

// A leaf element's fragment, or the opened element whose children come next.
Result<std::variant<World, Open>> open_node(mjcf_parser::model::TreeNode node, const context::TreeContext& ctx) {
  using H = vsd::multibody::hierarchy::Hierarchy;
  using Opened = std::variant<World, Open>;
  namespace m = mjcf_parser::model;
  const auto& options = ctx.options;
  // Wraps a leaf's world in the variant and forwards its error, so each leaf branch stays a single
  // call.
  auto leaf = [](Result<World> fragment) -> Result<Opened> {
    if (!fragment) return std::unexpected(std::move(fragment.error()));
    return Opened{std::move(*fragment)};
  };
  return std::visit(
      [&](auto&& element) -> Result<Opened> {
        using E = std::decay_t<decltype(element)>;
        if constexpr (std::is_same_v<E, m::Body>) {
          auto opened = open_body(std::move(element), ctx);
          if (!opened) return std::unexpected(std::move(opened.error()));
          return Opened{std::move(*opened)};
        } else if constexpr (std::is_same_v<E, m::Replicate>) {
          // Taken out before the element itself is moved into OpenReplicate; otherwise the
          // children would travel with it and the walk would see none.
          std::vector<m::TreeNode> nodes = std::move(element.nodes);
          // Registered before any child is opened, so the instance is already in the recorder
          // while the children compile.
          const std::size_t instance = replicate::open_instance(ctx.replicate_recorder);
          return Opened{Open{OpenReplicate{std::move(element), instance}, std::move(nodes)}};
        } else if constexpr (std::is_same_v<E, m::Frame>) {
          // The placement is worked out while the frame is whole; its child nodes are moved out
          // afterwards.
          auto placement = meta::placement(element, ctx);
          if (!placement) return std::unexpected(std::move(placement.error()));
          return Opened{Open{OpenFrame{*placement}, std::move(element.nodes)}};
        } else if constexpr (std::is_same_v<E, m::Attach>) {
          return leaf(body::attach::compile(element, ctx));
        } else if constexpr (std::is_same_v<E, m::Geom>) {
          auto geometry = body::geom::compile(std::move(element), options);
          if (!geometry) return std::unexpected(geometry.error());
          World fragment;
          // A geom that compiles to nothing still gives a valid, empty fragment, which its parent
          // merges without effect.
          if (*geometry) fragment.hierarchy.geoms.push_back(std::move(**geometry));
          return Opened{std::move(fragment)};
        } else if constexpr (std::is_same_v<E, m::Site>) {
          return leaf(single<&H::sites>(body::compile(std::move(element), options)));
        } else if constexpr (std::is_same_v<E, m::Camera>) {
          return leaf(single<&H::cameras>(body::camera::compile(std::move(element), options)));
        } else if constexpr (std::is_same_v<E, m::Light>) {
          return leaf(single<&H::lights>(body::light::compile(std::move(element), options)));
        } else {
          // Catches a new node type at compile time: without a branch of its own it would
          // otherwise be treated as a splat.
          static_assert(std::is_same_v<E, m::GaussianSplat>);
          return leaf(single<&H::gaussian_splats>(body::compile(std::move(element), options)));
        }
      },
      static_cast<std::variant<m::Body, m::Replicate, m::Frame, m::Geom, m::Site, m::GaussianSplat, m::Light,
                               m::Camera, m::Attach>&&>(node));
}

// A compiled child's fragment into its parent: a body absorbs its hierarchy, a frame
// places it first.
Result<void> deliver(Open& parent, World fragment) {
  // The parent's element type decides how the child arrives. Nested bodies become child links only
  // under a body; under a frame, replicate or the sections they stay whole bodies in the fragment.
  CheckResult merged = std::visit(
      [&](auto& element) -> CheckResult {
        using E = std::decay_t<decltype(element)>;
        if constexpr (std::is_same_v<E, OpenBody>) {
          return absorb(element.link, parent.accumulator, std::move(fragment));
        } else {
          // The transform is applied to this child alone and before the merge. Applying it to the
          // accumulator would move siblings that were already placed.
          if constexpr (std::is_same_v<E, OpenFrame>) fragment.hierarchy.apply_transform(element.placement);
          return parent.accumulator.merge(std::move(fragment));
        }
      },
      parent.element);
  if (!merged) return std::unexpected(common::compile_error(merged.error()));
  return {};
}

// The fragment of an element whose children are all compiled.
Result<World> finish(Open open, const context::TreeContext& ctx) {
  // Takes everything the children merged. For a body this is what absorb left over, since the
  // child links and objects already sit in its own link.
  World merged = std::move(open.accumulator).take();
  return std::visit(
      [&](auto& element) -> Result<World> {
        using E = std::decay_t<decltype(element)>;
        if constexpr (std::is_same_v<E, OpenBody>) {
          merged.hierarchy.bodies.push_back(
              vsd::multibody::body::Body{std::move(element.link), element.mocap, element.free});
        } else if constexpr (std::is_same_v<E, OpenReplicate>) {
          return replicate::copies(element.replicate, std::move(merged), element.instance, ctx);
        }
        // Frames and sections need no further step, because their children were placed or merged
        // on delivery.
        return std::move(merged);
      },
      open.element);
}

// The tree under `root` walked depth first with an explicit stack, so that nesting of any
// depth needs no more of the thread's stack than one element: an element is opened, its
// children compiled in document order (each merged into it as it completes), then it is
// finished into its own fragment. On failure the replicates opened since there were
// `open_before` are closed.
Result<World> compile_open(Open root, const context::TreeContext& ctx, std::size_t open_before) {
  auto& open_replicates = ctx.replicate_recorder.open;
  auto failed = [&](LoadError error) -> Result<World> {
    // Shrinks the list back to its length before the walk, dropping every replicate registered
    // since. Each failing exit below goes through this helper.
    open_replicates.resize(open_before);
    return std::unexpected(std::move(error));
  };
  std::vector<Open> stack;
  stack.push_back(std::move(root));
  while (true) {
    // Fetched anew on each pass because push_back may reallocate the stack and leave an older
    // reference dangling.
    Open& top = stack.back();
    if (top.next < top.children.size()) {
      // The index advances as the child is moved out, so no child is opened twice. For a body A
      // holding a geom and a body B, the geom is delivered to A at once, then B is pushed,
      // completed and delivered to A before A is finished.
      auto opened = open_node(std::move(top.children[top.next++]), ctx);
      if (!opened) return failed(std::move(opened.error()));
      if (auto* element = std::get_if<Open>(&*opened)) {
        // Here top may become invalid, so nothing uses it before the loop starts again.
        stack.push_back(std::move(*element));
      } else if (auto delivered = deliver(top, std::get<World>(std::move(*opened))); !delivered) {
        return failed(std::move(delivered.error()));
      }
      continue;
    }
    // The element is moved into finish before the pop, as top refers to the entry that the pop
    // destroys. After the pop, the back of the stack is the parent.
    auto fragment = finish(std::move(top), ctx);
    stack.pop_back();
    if (!fragment) return failed(std::move(fragment.error()));
    // An empty stack means that the root itself was just finished, so its fragment is the result.
    if (stack.empty()) return fragment;
    if (auto delivered = deliver(stack.back(), std::move(*fragment)); !delivered) {
      return failed(std::move(delivered.error()));
    }
  }
}

}  // namespace

// Joins the children of all sections into one list under a single root, so several <worldbody>
// elements compile as if they were one. With no sections the list is empty and the walk finishes
// at once.
Result<World> compile(std::vector<mjcf_parser::model::WorldBody> bodies, const context::TreeContext& ctx) {
  Open sections(OpenSections{}, {});
  for (auto& section : bodies) {
    std::move(section.child_nodes.begin(), section.child_nodes.end(), std::back_inserter(sections.children));
  }
  // Nothing has been opened yet, so the recorder's present length is the right point to return to
  // on failure.
  return compile_open(std::move(sections), ctx, ctx.replicate_recorder.open.size());
}

Result<World> compile(mjcf_parser::model::Body body, const context::TreeContext& ctx) {
  return compile_tree_node(std::move(body), ctx);
}

Result<World> compile_tree_node(mjcf_parser::model::TreeNode node, const context::TreeContext& ctx) {
  // Read before open_node, which registers the node at once if it is a replicate. Read afterwards,
  // the count would include that instance and a failed walk would leave it open.
  const std::size_t open_before = ctx.replicate_recorder.open.size();
  auto opened = open_node(std::move(node), ctx);
  if (!opened) return std::unexpected(std::move(opened.error()));
  // A leaf is complete at this point and needs no stack; only elements with children go on to the
  // walk.
  if (auto* fragment = std::get_if<World>(&*opened)) return std::move(*fragment);
  return compile_open(std::get<Open>(std::move(*opened)), ctx, open_before);
}

}  // namespace mjcf2vsd::compile::multibody
