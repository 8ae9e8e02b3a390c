// Gaussian clouds: the bytes of one binary PLY file decoded into splats.

#include <span>

#include "app_framework/gsplat/ply_cloud_loader.hpp"
#include "tarven_fuzz/entry.hpp"
#include "tarven_fuzz/outcome.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto cloud = app_framework::gsplat::decode_ply_cloud(std::as_bytes(std::span(data, size)));
  if (!cloud) tarven_fuzz::note_outcome(cloud.error());
  else tarven_fuzz::note_outcome(cloud->gaussians.empty() ? "ok empty" : "ok");
  return 0;
}
