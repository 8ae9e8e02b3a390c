#pragma once

// The producer half of the lidar clouds, shared by the viewer's own system and the
// render service's client: from a compiled model's modules and one world's data to
// the clouds of its lidar sensors, and the model's drawing overrides.

#include <vector>

#include "tarvensim/lidar/lidar_cloud.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarvensim::lidar {

/// One cloud per lidar sensor on a site whose report holds hit points, in the order of
/// the model's sensors. A beam is a miss when its distance is the sensor's no-hit value
/// (within 1.1920929e-7), negative, infinite or NaN, or, without distances, when its
/// point is not finite or is (0, 0, 0); a miss is recorded at the beam's end,
/// site_pose · (origin + cut-off · direction), with the cut-off as its distance.
/// Without distances a hit's distance is |p − site position|.
/// Empty when the model has no sensor model or no ray-cast batch, or `world` is null or
/// has no sensor values. A model whose sensor tables disagree faults.
std::vector<LidarCloud> compute_render_lidar_clouds(const tarvensim_core::model::Model::Store& modules,
                                                    const tarvensim_core::data::InstanceState* world);

/// The model's lidar point-cloud visual settings (point size, colour distance) when it
/// holds the scene's visual settings; neither otherwise.
LidarVisualOverrides lidar_visual_overrides(const tarvensim_core::model::Model::Store& modules);

}  // namespace tarvensim::lidar
