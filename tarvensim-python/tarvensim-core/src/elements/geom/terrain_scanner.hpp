#pragma once

// The Python class `TerrainScanner`: terrain heights sampled around a moving link
// for every world of a batch, with everything static checked once at construction.

#include <array>
#include <cstddef>
#include <vector>

#include <pybind11/pybind11.h>

#include "elements/geom/hfield_sample.hpp"

namespace tarvensim_python::elements::geom {

struct PyTerrainScanner {
  /// Scan points (x, y) in the link's heading-aligned XY plane.
  std::vector<std::array<float, 2>> points;
  pybind11::object model;
  std::size_t terrain_geom = 0;
  std::size_t frame_link = 0;
  std::size_t hfield = 0;
  HFieldGrid grid;
  /// Clearance (frame z − terrain height) instead of the terrain height.
  bool clearance = false;
};

/// Adds the class `TerrainScanner`.
void add_terrain_scanner(pybind11::module_& module);

}  // namespace tarvensim_python::elements::geom
