#pragma once

// Flat number lists to lists of small vectors: x, y, z, x, y, z, … for positions and
// normals, u, v, … for texture coordinates, i, j, k, … for triangles. Each item is
// converted from `From` to the vectors' scalar type `To`.

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <fmt/format.h>

namespace velkora_scene_descriptor::tools::conv {

template <class To, int N>
using Vector = Eigen::Matrix<To, N, 1>;

/// The vector of the first N items (x first); further items are not read. Fails with
/// "expected at least {N} items, got {}" for a shorter sequence.
template <class To, int N, class From>
std::expected<Vector<To, N>, std::string> to_vector(std::span<const From> items) {
  if (items.size() < static_cast<std::size_t>(N)) {
    return std::unexpected(fmt::format("expected at least {} items, got {}", N, items.size()));
  }
  Vector<To, N> out;
  for (int i = 0; i < N; ++i) out[i] = static_cast<To>(items[static_cast<std::size_t>(i)]);
  return out;
}

template <class To, class From>
std::expected<Vector<To, 2>, std::string> to_vec2(std::span<const From> items) {
  return to_vector<To, 2>(items);
}

template <class To, class From>
std::expected<Vector<To, 3>, std::string> to_vec3(std::span<const From> items) {
  return to_vector<To, 3>(items);
}

/// One vector per consecutive group of N items, in order, in one pass. Fails with "expected
/// a multiple of {N} items, got {}" when the length leaves a short final group.
template <class To, int N, class From>
std::expected<std::vector<Vector<To, N>>, std::string> group_to_vector(std::span<const From> flat) {
  const auto n = static_cast<std::size_t>(N);
  if (flat.size() % n != 0) {
    return std::unexpected(fmt::format("expected a multiple of {} items, got {}", N, flat.size()));
  }
  std::vector<Vector<To, N>> out;
  out.reserve(flat.size() / n);
  for (std::size_t start = 0; start < flat.size(); start += n) {
    out.push_back(*to_vector<To, N>(flat.subspan(start, n)));
  }
  return out;
}

template <class To, class From>
std::expected<std::vector<Vector<To, 2>>, std::string> group_to_vec2(std::span<const From> flat) {
  return group_to_vector<To, 2>(flat);
}

template <class To, class From>
std::expected<std::vector<Vector<To, 3>>, std::string> group_to_vec3(std::span<const From> flat) {
  return group_to_vector<To, 3>(flat);
}

}  // namespace velkora_scene_descriptor::tools::conv
