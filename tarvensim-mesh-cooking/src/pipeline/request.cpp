#include "tarvensim_mesh_cooking/pipeline/request.hpp"

namespace tarvensim_mesh_cooking::pipeline::request {

error::MeshCookingError invalid_mesh_scale_error(std::string source_name, const Eigen::Vector3f& scale) {
  return error::NonFiniteMeshScale{std::move(source_name), scale};
}

}  // namespace tarvensim_mesh_cooking::pipeline::request
