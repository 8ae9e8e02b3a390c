#include "point_render/point_cloud.hpp"

namespace point_render {

app_framework::mesh::Mesh point_cloud_quad_mesh() {
  app_framework::mesh::Mesh quad;
  quad.positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  quad.indices = std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3};
  return quad;
}

}  // namespace point_render
