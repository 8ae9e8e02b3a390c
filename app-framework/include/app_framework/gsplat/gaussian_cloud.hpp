#pragma once

// A cloud of 3-D Gaussians, decoded from the usual splat layout: position, base colour
// from the zeroth spherical-harmonic band, opacity, per-axis scale and rotation.

#include <tuple>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "app_framework/asset/handle.hpp"
#include "app_framework/gsplat/cloud_settings.hpp"
#include "app_framework/render/sync.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework/transform/visibility.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::gsplat {

struct Gaussian {
  Eigen::Vector3f position = Eigen::Vector3f::Zero();
  /// Linear RGB as the file stores it: 0.5 + 0.2820948·f_dc.
  Eigen::Vector3f colour = Eigen::Vector3f::Constant(0.5F);
  /// In [0, 1]: the logistic function of the stored value.
  float opacity = 1.0F;
  /// Standard deviations along the Gaussian's own axes: exp of the stored values.
  Eigen::Vector3f scale = Eigen::Vector3f::Ones();
  /// Unit quaternion, rot_0 the real part.
  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
};

struct GaussianCloud {
  std::vector<Gaussian> gaussians;
};

/// The component that places a cloud in the scene, drawn by every splat camera whose
/// render layers meet the entity's.
struct GaussianCloudHandle {
  using Required = std::tuple<CloudSettings, transform::Transform, transform::Visibility, render::SyncToRenderWorld>;
  asset::Handle<GaussianCloud> handle;
};

}  // namespace app_framework::gsplat

TARVEN_TYPE_NAME(app_framework::gsplat::GaussianCloud, "app_framework::gsplat::GaussianCloud");
TARVEN_TYPE_NAME(app_framework::gsplat::GaussianCloudHandle, "app_framework::gsplat::GaussianCloudHandle");
