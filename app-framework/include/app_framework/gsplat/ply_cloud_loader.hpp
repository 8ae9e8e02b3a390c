#pragma once

// The loader of Gaussian clouds from binary little-endian PLY files ("ply"). The vertex
// element must carry x, y, z, f_dc_0–2, opacity, scale_0–2 and rot_0–3 (any scalar type);
// other properties and elements are ignored. A file it cannot read fails with
// "Failed to load Gaussian cloud <path>: <reason>", naming a missing property.

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "app_framework/asset/asset_server.hpp"
#include "app_framework/gsplat/gaussian_cloud.hpp"

namespace app_framework::gsplat {

/// Decodes a whole PLY file; the error is the reason alone.
std::expected<GaussianCloud, std::string> decode_ply_cloud(std::span<const std::byte> bytes);

struct PlyCloudLoaderSettings {};

class PlyCloudLoader {
public:
  using Asset = GaussianCloud;
  using Settings = PlyCloudLoaderSettings;

  std::vector<std::string> extensions() const { return {"ply"}; }
  std::expected<GaussianCloud, std::string> load(std::span<const std::byte> bytes, const Settings& settings,
                                                 asset::LoadContext& context) const;
};

}  // namespace app_framework::gsplat

TARVEN_TYPE_NAME(app_framework::gsplat::PlyCloudLoader, "app_framework::gsplat::PlyCloudLoader");
TARVEN_TYPE_NAME(app_framework::gsplat::PlyCloudLoaderSettings, "app_framework::gsplat::PlyCloudLoaderSettings");
