#pragma once

#include <string>

#include <Eigen/Core>

#include "tarvensim_mesh_cooking/pipeline/error.hpp"

namespace tarvensim_mesh_cooking::pipeline::request {

/// The error for a mesh source whose scale has an infinite or NaN component.
error::MeshCookingError invalid_mesh_scale_error(std::string source_name, const Eigen::Vector3f& scale);

}  // namespace tarvensim_mesh_cooking::pipeline::request
