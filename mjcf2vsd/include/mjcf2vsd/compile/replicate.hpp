#pragma once

// `<replicate>`: its children compiled once and copied `count` times, each copy placed
// one more step further and suffixed; the recorder remembers which names were copied
// under which suffixes so that elements referring to them can be copied too.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "mjcf2vsd/common.hpp"
#include "mjcf2vsd/context.hpp"
#include "mjcf_parser/elements/body.hpp"
#include "velkora_scene_descriptor/multibody/link.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace mjcf2vsd::compile::replicate {

/// Name -> the suffixes of its copies, in the order the copies were made, each with the
/// replicate instance that made it.
class SuffixMap {
public:
  /// `instance` is absent for copies made outside the tree (tendons and actuators
  /// copied after it): those never expand further.
  struct Entry {
    std::string suffix;
    std::optional<std::size_t> instance;
  };

  /// The instance that encloses each instance (none for a replicate outside any other).
  using Parents = std::vector<std::optional<std::size_t>>;

  void insert(const std::string& name, const std::string& suffix, std::optional<std::size_t> instance);

  /// The suffixes of every copy of `name`, nested replicates resolved: a suffix u of
  /// `name` recorded by instance I expands through the entries of `name`+u recorded by
  /// replicates enclosing I (the copies of the copy), the expansions interleaved by
  /// position so the list follows the order of the copies in the model.
  std::vector<std::string> get(const std::string& name, const Parents& parents) const;

  bool empty() const { return entries_.empty(); }

private:
  /// `inner` absent: the top level, every entry counts; present: the instance whose
  /// copy `name` is, only entries of replicates around it count.
  std::vector<std::string> expand(const std::string& name, std::optional<std::optional<std::size_t>> inner,
                                  const Parents& parents) const;

  std::map<std::string, std::vector<Entry>> entries_;
};

/// What the replicates of one model compile copied.
struct ReplicateRecorder {
  SuffixMap links;
  SuffixMap joints;
  SuffixMap geoms;
  SuffixMap sites;
  SuffixMap tendons;
  SuffixMap actuators;
  /// Enclosing instance of every replicate instance, by instance number.
  SuffixMap::Parents parents;
  /// Instances being compiled, innermost last.
  std::vector<std::size_t> open;

  /// The suffixes of all copies of `name` in `table` (empty when never recorded).
  std::vector<std::string> get(const SuffixMap& table, const std::string& name) const {
    return table.get(name, parents);
  }

  /// A link tree of one copy: the names of its links, joints, geoms and sites, in walk
  /// order.
  void record_link_tree(const velkora_scene_descriptor::multibody::link::Link& root, const std::string& suffix,
                        std::size_t instance);

  /// Copies the tendons, actuators, equality constraints, sensors and collision-ignore
  /// pairs that name replicated elements (nothing when no link, joint, geom or site was
  /// recorded).
  void gen_replicate_out_tree(velkora_scene_descriptor::World& world);
};

/// Suffix of copy `index` of `count`: `sep` then the index zero-padded to the number of
/// decimal digits of `count`.
std::string copy_suffix(const std::string& sep, std::uint64_t index, std::uint64_t count);

/// The fragment holding every copy.
common::Result<velkora_scene_descriptor::World> compile(mjcf_parser::model::Replicate replicate,
                                                        const context::TreeContext& context);

/// A replicate entered before its children compile: its instance number, enclosed by the
/// innermost replicate open, and now the innermost itself.
std::size_t open_instance(ReplicateRecorder& recorder);

/// The copies of `fragment`, the children of instance `instance` compiled and merged: the
/// instance is closed, then each copy is placed, recorded, suffixed and merged.
common::Result<velkora_scene_descriptor::World> copies(const mjcf_parser::model::Replicate& replicate,
                                                       velkora_scene_descriptor::World fragment, std::size_t instance,
                                                       const context::TreeContext& context);

}  // namespace mjcf2vsd::compile::replicate
