#pragma once

#include <Eigen/Core>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/any_set.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/plugin/any_data.hpp"

namespace tarvensim_core::model::options {

/// One world's own gravity, replacing `Options::gravity` for that world.
class GravityOverride final : public anyset::Storable<GravityOverride, plugin::AnyData> {
public:
  explicit GravityOverride(const Eigen::Vector3f& gravity) : gravity(gravity) {}

  Eigen::Vector3f gravity;
};

/// Gives the world `g` as its gravity, replacing an earlier override. A `g` with
/// a non-finite component is ignored: the world keeps its previous gravity.
void set_gravity_override(anyset::AnySet<plugin::AnyData>& world, const Eigen::Vector3f& g);

/// The gravity acting on a world: zero when `disable_gravity` is set, else the
/// world's override when it has one, else the model's gravity.
Eigen::Vector3f effective_gravity(const Options& options, const anyset::AnySet<plugin::AnyData>& world);

}  // namespace tarvensim_core::model::options

TARVEN_TYPE_NAME(tarvensim_core::model::options::GravityOverride, "tarvensim_core::model::options::GravityOverride");
