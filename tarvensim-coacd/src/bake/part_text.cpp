/*
 * Renders decomposed convex parts as the text of one OBJ or STL file. Both writers walk the meshes
 * in order, and the parts of each mesh in order, and take every part's name from part_name, so the
 * two formats agree on naming. The text is built in memory and returned; writing it to disk is
 * left to the caller. OBJ carries a running vertex count from part to part, while STL repeats the
 * coordinates in each facet and needs no such state.
 */
#include "tarvensim_coacd/bake/part_text.hpp"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "tarven_utils/text.hpp"

namespace tarvensim_coacd::bake {
namespace {

using Point = std::array<double, 3>;
using tarven_utils::text::display;

void append_point(std::string& out, std::string_view keyword, const Point& p) {
  out += fmt::format("{} {} {} {}\n", keyword, display(p[0]), display(p[1]), display(p[2]));
}

// Crosses the edges a-b and a-c, so the normal follows the winding: corners that run
// counter-clockwise in the xy plane give 0 0 1.
Point unit_normal(const Point& a, const Point& b, const Point& c) {
  const Point u{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const Point v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const Point n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  // Finite corners can still overflow here: two edges of length 1e200 give an infinite cross
  // product, and dividing it by its own length would yield NaN.
  const double squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  const double length = std::sqrt(squared);
  // `!(squared > 0)` also catches NaN.
  if (!(squared > 0.0) || std::isinf(length)) return {0.0, 0.0, 0.0};
  return {n[0] / length, n[1] / length, n[2] / length};
}

}  // namespace

// The first part carries no number: for "box", part 0 is box_convex and part 1 is box_convex_1.
std::string part_name(const std::string& mesh_name, std::size_t part) {
  return part == 0 ? fmt::format("{}_convex", mesh_name) : fmt::format("{}_convex_{}", mesh_name, part);
}

std::string parts_obj_text(std::span<const PendingMeshOutput> meshes) {
  std::string out;
  std::size_t written_vertices = 0;
  for (const PendingMeshOutput& mesh : meshes) {
    for (std::size_t k = 0; k < mesh.result.parts.size(); ++k) {
      const ConvexMeshPart& part = mesh.result.parts[k];
      const std::string name = part_name(mesh.name, k);
      out += fmt::format("o {}\ng {}\n", name, name);
      for (const Point& p : part.vertices) append_point(out, "v", p);
      // OBJ indices start at 1 and run over the whole file. After one part with 3 vertices the
      // base is 4, so the local triangle 0 1 2 becomes 4 5 6.
      const std::size_t base = written_vertices + 1;
      for (const auto& t : part.triangles) out += fmt::format("f {} {} {}\n", t[0] + base, t[1] + base, t[2] + base);
      written_vertices += part.vertices.size();
    }
  }
  return out;
}

std::string parts_stl_text(std::span<const PendingMeshOutput> meshes) {
  std::string out;
  for (const PendingMeshOutput& mesh : meshes) {
    for (std::size_t k = 0; k < mesh.result.parts.size(); ++k) {
      const ConvexMeshPart& part = mesh.result.parts[k];
      const std::string name = part_name(mesh.name, k);
      out += fmt::format("solid {}\n", name);
      for (const auto& t : part.triangles) {
        // No bounds check happens here, so each index must already be below the part's vertex
        // count, as convert_mesh_array ensures for the parts it builds.
        const Point& a = part.vertices[t[0]];
        const Point& b = part.vertices[t[1]];
        const Point& c = part.vertices[t[2]];
        append_point(out, "  facet normal", unit_normal(a, b, c));
        out += "    outer loop\n";
        for (const Point* p : {&a, &b, &c}) append_point(out, "      vertex", *p);
        out += "    endloop\n  endfacet\n";
      }
      out += fmt::format("endsolid {}\n", name);
    }
  }
  return out;
}

}  // namespace tarvensim_coacd::bake
