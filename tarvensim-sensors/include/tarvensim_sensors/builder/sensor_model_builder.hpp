#pragma once

// The compile step that turns the scene's sensors into the sensor modules of the
// model and adds the sensor stages to its graphs.

#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_hl/vsd2model/build_context.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"

namespace tarvensim_sensors::builder {

class SensorModelBuilder final : public tarvensim_hl::vsd2model::PluginBase<SensorModelBuilder> {
public:
  /// `CompileSites`, then `ContactModelBuilder`.
  std::vector<tarvensim_hl::vsd2model::PluginDependency> deps() const override;
  /// Builds the joint and touch batches, in this order, lays out their values,
  /// inserts `ApparentSensorModel` and `SensorModel`, asks the contact pipeline for
  /// what the sensors read and adds the sensor stages when there are values. Unknown
  /// names end the compile with an `InvalidScene` error carrying the message.
  tarvensim_hl::vsd2model::BuildResult build(tarvensim_hl::vsd2model::BuildContext& context) override;
};

}  // namespace tarvensim_sensors::builder

TARVEN_TYPE_NAME(tarvensim_sensors::builder::SensorModelBuilder, "tarvensim_sensors::builder::SensorModelBuilder");
