#pragma once

// The check, at the end of the model compile, that every name an element refers to
// exists: a missing one fails with the message the simulator would give for it later,
// followed by the referring element's source tag (" at line: N in: FILE").

#include <mjcf_parser/elements/mujoco.hpp>
#include <velkora_scene_descriptor/world.hpp>

#include "mjcf2vsd/common.hpp"

#include <string>
#include <vector>

namespace mjcf2vsd::compile::replicate {
struct ReplicateRecorder;
}

namespace mjcf2vsd::compile::references {

/// The kinds of names an element refers to; `Count`, last, is no kind but their number.
enum class NameKind { Link, Joint, Geom, Site, Tendon, Mesh, Material, HField, Count };

/// One name an element refers to, with the message of its absence (one `{}`, the name)
/// and the element's source tag.
struct Reference {
  NameKind kind;
  std::string name;
  std::string message;
  std::string info;
};

struct References {
  std::vector<Reference> items;
};

/// The references of the model's records, in the order below, taken before the
/// compile consumes the records:
///   geom mesh / material / hfield    "Mesh not found in assets: {} (geom {})" and the like
///   tendon joints                    "Joint name '{}' not found in the model"
///   actuator joint / tendon / body   "Joint name: '{}' not found in the model", ...
///   equality joints, bodies, sites   "Joint name: '{}' ...", "invalid link name: {}", "Site {} not found"
///   contact excludes                 "invalid link id: {}"
///   sensor targets                   "Site {} not found", "Joint name: '{}' ...", "Geom name: '{}' ..."
/// Only the sensor and actuator kinds the compile keeps are collected.
References collect(const mjcf_parser::model::Mujoco& mujoco);

/// The first reference to a name the merged `world` lacks, as its message followed by
/// " " and the element's source tag. A body may be `world`, the world body; the copies
/// of a replicate answer to the name they were copied from.
common::Result<void> check(const References& references, const velkora_scene_descriptor::World& world,
                           const replicate::ReplicateRecorder& recorder);

}  // namespace mjcf2vsd::compile::references
