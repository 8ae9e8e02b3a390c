#pragma once

// Named frames fixed to a link or to the world, and their per-world reads.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <Eigen/Core>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/plugin/module.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/chain/link_chain.hpp"
#include "velkora_scene_descriptor/multibody/site.hpp"

namespace tarvensim_sites::model {

struct Site {
  /// The user link index; absent for a site attached to the world.
  std::optional<std::uint64_t> link;
  velkora_scene_descriptor::multibody::site::Site descriptor;
  /// Rotation matrix of the descriptor's orientation, computed once.
  Eigen::Matrix3f local_rotation = Eigen::Matrix3f::Identity();

  /// The site with its local rotation from the unit quaternion.
  static Site make(std::optional<std::uint64_t> link, velkora_scene_descriptor::multibody::site::Site descriptor);
};

/// Every site of the scene in collection order (world sites, then each body's links
/// in link order) and the name map; a later site of the same name wins.
class SiteModel final : public tarvensim_core::anyset::Storable<SiteModel, tarvensim_core::plugin::Module> {
public:
  std::vector<Site> sites;
  std::map<std::string, std::uint64_t> name_to_index;
};

/// A world transform as a rotation R and translation t (p ↦ R·p + t).
struct SiteTransform {
  Eigen::Matrix3f rotation;
  Eigen::Vector3f translation;
};

/// One site read against a world's state. Borrowed.
struct SiteView {
  const Site& site;
  const tarvensim_hl::model::apparent::ApparentModel& apparent;
  const tarvensim_core::model::scene::LowPhyScene& scene;

  /// The link's world transform composed with the site's local one
  /// (R_link·R_site, R_link·p_site + t_link); the local one for a world site.
  SiteTransform get_world_transform(const tarvensim_core::data::InstanceState& state) const;
  /// Velocity DOFs that move the site: from its carrying low-level link up to (not
  /// including) the world, each joint's indices (three for a ball or translation
  /// joint); the site's own link first. Empty for world and mocap sites.
  std::vector<std::uint64_t> dof_vel_indices() const;
  /// Columns (ω, v + ω × p) of the DOF world axes at the site's world position p,
  /// one per index of `dof_vel_indices`, and their number.
  std::pair<tarvensim_hl::model::chain::Jacobian, std::uint64_t> get_jacobian(
      const tarvensim_core::data::InstanceState& state) const;
};

}  // namespace tarvensim_sites::model

TARVEN_TYPE_NAME(tarvensim_sites::model::SiteModel, "tarvensim_sites::model::SiteModel");
