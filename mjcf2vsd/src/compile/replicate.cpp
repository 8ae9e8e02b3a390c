/*
 * Makes the copies of a replicate element and remembers which suffixed names each original name
 * turned into. Each replicate opens an instance, its content is compiled once into a fragment, and
 * copies then closes the instance and merges the moved and renamed fragments. Inner replicates
 * finish before outer ones, so an outer one records names that already carry inner suffixes.
 * Looking up a name follows that chain and returns the full suffixes, which elements outside the
 * body tree need in order to refer to the copies.
 */
#include "mjcf2vsd/compile/replicate.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "mjcf2vsd/compile/body_tree.hpp"
#include "mjcf2vsd/compile/replicate_references.hpp"
#include "velkora_scene_descriptor/tools/world_accumulator.hpp"

namespace mjcf2vsd::compile::replicate {

namespace vsd = velkora_scene_descriptor;
namespace model = mjcf_parser::model;
using common::Result;

namespace {

/// Whether replicate `outer` stands around replicate `inner` (at any depth).
bool strictly_encloses(std::optional<std::size_t> outer, std::size_t inner, const SuffixMap::Parents& parents) {
  if (!outer) return false;
  for (auto p = parents.at(inner); p; p = parents.at(*p)) {
    if (*p == *outer) return true;
  }
  return false;
}

/// The lists of `groups` interleaved by position: every first element, then every second….
std::vector<std::string> interleaved(const std::vector<std::vector<std::string>>& groups) {
  std::vector<std::string> out;
  for (std::size_t p = 0;; ++p) {
    bool any = false;
    for (const auto& group : groups) {
      if (p < group.size()) {
        out.push_back(group[p]);
        any = true;
      }
    }
    if (!any) return out;
  }
}

}  // namespace

// The name is the one the element had before this suffix was added. Entries keep insertion order,
// which fixes the order of the expansion.
void SuffixMap::insert(const std::string& name, const std::string& suffix, std::optional<std::size_t> instance) {
  entries_[name].push_back({suffix, instance});
}

std::vector<std::string> SuffixMap::get(const std::string& name, const Parents& parents) const {
  return expand(name, std::nullopt, parents);
}

// Take g copied twice inside an outer replicate of two, with no separator. The inner one records g
// with 0 and 1, the outer one g0 and g1 with 0 and 1 each. Expanding g builds the groups 00, 01
// and 10, 11, and interleaving them gives 00, 10, 01, 11: all of the first outer copy before the
// second.
std::vector<std::string> SuffixMap::expand(const std::string& name, std::optional<std::optional<std::size_t>> inner,
                                           const Parents& parents) const {
  // A name being expanded: its entries, the next one to look at, and the expansion of
  // each entry looked at so far. Copies of copies are walked with this explicit stack,
  // however deeply the replicates nest.
  struct Open {
    std::string name;
    // Has three states: no outer value is the top level, where all entries count; a value holding
    // an instance admits only enclosing replicates; a value holding nothing admits no further
    // entries.
    std::optional<std::optional<std::size_t>> inner;
    const std::vector<Entry>* entries;
    std::size_t next = 0;
    std::vector<std::vector<std::string>> groups;
  };
  std::vector<Open> stack;
  auto open = [&](std::string opened, std::optional<std::optional<std::size_t>> enclosed) {
    const auto found = entries_.find(opened);
    if (found == entries_.end()) return false;
    stack.push_back(Open{std::move(opened), enclosed, &found->second, 0, {}});
    return true;
  };
  if (!open(name, inner)) return {};
  while (true) {
    // Fetched again on each pass because open may grow the stack and invalidate the reference. The
    // push after a failed open is fine, since nothing was added to the stack then.
    Open& top = stack.back();
    if (top.next < top.entries->size()) {
      const Entry& entry = (*top.entries)[top.next++];
      // Below the top level only the copies made by a replicate around the inner one count.
      if (top.inner && !(*top.inner && strictly_encloses(entry.instance, **top.inner, parents))) continue;
      if (!open(top.name + entry.suffix, entry.instance)) top.groups.push_back({entry.suffix});
      continue;
    }
    std::vector<std::string> deeper = interleaved(top.groups);
    stack.pop_back();
    if (stack.empty()) return deeper;
    Open& parent = stack.back();
    const Entry& entry = (*parent.entries)[parent.next - 1];
    // The suffixed name has entries of its own, but none from an enclosing replicate, as when
    // another element happens to bear that name. The copy is then final and its suffix stands
    // alone.
    if (deeper.empty()) {
      parent.groups.push_back({entry.suffix});
    } else {
      // The inner suffix goes in front because it was attached to the name first.
      for (auto& x : deeper) x = entry.suffix + x;
      parent.groups.push_back(std::move(deeper));
    }
  }
}

// Must see the tree before its names get the suffix, since lookups start from the unsuffixed name.
// Unnamed elements are skipped.
void ReplicateRecorder::record_link_tree(const vsd::multibody::link::Link& root, const std::string& suffix,
                                         std::size_t instance) {
  auto links = root.iter_links();
  while (const auto* link = links.next()) {
    if (link->name) this->links.insert(*link->name, suffix, instance);
    for (const auto& joint : link->joints) {
      if (joint.name) joints.insert(*joint.name, suffix, instance);
    }
    for (const auto& geom : link->geoms) {
      if (geom.name) geoms.insert(*geom.name, suffix, instance);
    }
    for (const auto& site : link->sites) {
      if (site.name) sites.insert(*site.name, suffix, instance);
    }
  }
}

void ReplicateRecorder::gen_replicate_out_tree(vsd::World& world) {
  // With no named copy recorded, nothing outside the tree can refer to one, so the world is left
  // as it is.
  if (links.empty() && joints.empty() && geoms.empty() && sites.empty()) return;
  replicate_tendon(world, *this);
  replicate_actuator(world, *this);
  replicate_equality(world, *this);
  replicate_sensor(world, *this);
  replicate_collision_ignore(world, *this);
}

std::string copy_suffix(const std::string& sep, std::uint64_t index, std::uint64_t count) {
  // The width comes from the count and not from the last index: with a count of 10 and separator
  // _, index 3 gives _03, although the last index is 9.
  const auto width = fmt::format("{}", count).size();
  return fmt::format("{}{:0>{}}", sep, index, width);
}

// The instance number is its index in parents, and the innermost replicate still open becomes its
// parent. Every call must be matched by the pop in copies, or later replicates would get the wrong
// parent.
std::size_t open_instance(ReplicateRecorder& recorder) {
  const std::size_t instance = recorder.parents.size();
  recorder.parents.push_back(recorder.open.empty() ? std::nullopt : std::optional(recorder.open.back()));
  recorder.open.push_back(instance);
  return instance;
}

Result<vsd::World> compile(model::Replicate replicate, const context::TreeContext& context) {
  return multibody::compile_tree_node(std::move(replicate), context);
}

Result<vsd::World> copies(const model::Replicate& replicate, vsd::World fragment, std::size_t instance,
                          const context::TreeContext& context) {
  auto& recorder = context.replicate_recorder;
  // Removes the last open instance, which must be the one passed in. It is done before anything
  // can fail, so an error return leaves no stale entry behind.
  recorder.open.pop_back();
  const std::string sep = replicate.sep.value_or("");
  Eigen::Quaternionf step_rotation = Eigen::Quaternionf::Identity();
  if (replicate.euler) {
    common::OrientationCompiler orientation;
    orientation.euler = replicate.euler;
    auto rotation = orientation.compile(context.options, replicate.info);
    if (!rotation) return std::unexpected(std::move(rotation.error()));
    step_rotation = *rotation;
  }
  const auto o = replicate.offset.value_or(std::array<float, 3>{0, 0, 0});
  const Eigen::Vector3f step_offset(o[0], o[1], o[2]);

  vsd::tools::WorldAccumulator result;
  vsd::multibody::hierarchy::Placement placement;
  // A count of 0 skips the loop and yields whatever the empty accumulator gives.
  for (std::uint64_t i = 0; i < replicate.count; ++i) {
    const auto suffix = copy_suffix(sep, i, replicate.count);
    // Each copy starts from the untouched fragment, so neither suffixes nor movements pile up from
    // one copy to the next.
    vsd::World copy = fragment;
    copy.hierarchy.apply_transform(placement);
    for (const auto& body : copy.hierarchy.bodies) {
      recorder.record_link_tree(body.link, suffix, instance);
      // A root body's free joint is copied with it, so what names it is copied too.
      if (body.free && body.free->name) recorder.joints.insert(*body.free->name, suffix, instance);
    }
    for (const auto& geom : copy.hierarchy.geoms) {
      if (geom.name) recorder.geoms.insert(*geom.name, suffix, instance);
    }
    for (const auto& site : copy.hierarchy.sites) {
      if (site.name) recorder.sites.insert(*site.name, suffix, instance);
    }
    // Renaming comes after the recording above, which needs the old names, and before the merge,
    // so that the copies enter the result under different names.
    copy.modify_name_with_kind(vsd::tools::name::NameModifyKind::Suffix, suffix, true);
    if (auto merged = result.merge(std::move(copy)); !merged) return std::unexpected(common::compile_error(merged.error()));
    // Copy k+1 is copy k moved by the offset in copy k's frame, then turned by the step:
    // t' = t + R(r)·o, r' = s·r (not renormalised).
    placement.translation = placement.translation + placement.rotation * step_offset;
    placement.rotation = step_rotation * placement.rotation;
  }
  return std::move(result).take();
}

}  // namespace mjcf2vsd::compile::replicate
