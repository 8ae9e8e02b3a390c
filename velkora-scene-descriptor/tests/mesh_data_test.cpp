// In-memory mesh data: per-vertex validation and the transform into geom space.

#include <gtest/gtest.h>

#include <cmath>

#include "read_support.hpp"
#include "velkora_scene_descriptor/mesh.hpp"

namespace {

using namespace velkora_scene_descriptor::mesh;
using read_support::message_of;
using Eigen::Vector3f;

MeshData points(std::size_t n, std::string name = "m") {
  MeshData mesh;
  mesh.vertices.assign(n, Vector3f::Zero());
  mesh.name = std::move(name);
  return mesh;
}

TEST(MeshDataValidate, PerVertexArraysInRuleOrder) {
  MeshData mixed = points(4, "body");
  mixed.texcoord = std::vector<Eigen::Vector2f>(3, Eigen::Vector2f::Zero());
  mixed.normal = std::vector<Vector3f>(5, Vector3f::Zero());
  EXPECT_EQ(message_of(mixed.validate()), "Mesh 'body' has inconsistent texcoord length: 3, expected 4");

  MeshData one_normal = points(0);
  one_normal.normal = std::vector<Vector3f>(1, Vector3f::UnitZ());
  EXPECT_EQ(message_of(one_normal.validate()), "Mesh 'm' has inconsistent normal length: 1, expected 0");

  MeshData short_tangents = points(2);
  short_tangents.tangents = std::vector<Eigen::Vector4f>{};
  EXPECT_EQ(message_of(short_tangents.validate()), "Mesh 'm' has inconsistent tangents length: 0, expected 2");
}

TEST(MeshDataValidate, WhatPasses) {
  MeshData empty = points(0);
  empty.texcoord.emplace();
  empty.normal.emplace();
  empty.tangents.emplace();
  EXPECT_EQ(message_of(empty.validate()), "<ok>");
  // Triangle indices are not checked.
  MeshData far_index = points(3);
  far_index.triangles = std::vector<binary_mesh_deser::Vec3u>{{0, 1, 1000}};
  EXPECT_EQ(message_of(far_index.validate()), "<ok>");
}

void expect_near(const Vector3f& actual, const Vector3f& expected) {
  EXPECT_TRUE(actual.isApprox(expected, 1e-6f) || (actual - expected).norm() < 1e-6f)
      << actual.transpose() << " vs " << expected.transpose();
}

MeshData one_vertex(Vector3f vertex, Vector3f normal) {
  MeshData mesh = points(0);
  mesh.vertices = {vertex};
  mesh.normal = std::vector<Vector3f>{normal};
  mesh.tangents = std::vector<Eigen::Vector4f>{Eigen::Vector4f(1, 0, 0, 1)};
  return mesh;
}

TEST(MeshDataTransform, NothingGivenCopiesExactly) {
  // A normal that is not unit stays as it is.
  const MeshData mesh = one_vertex({1, 2, 3}, {0, 0, 2});
  const MeshData copy = mesh.transform(MeshTransform{});
  EXPECT_EQ(copy.vertices, mesh.vertices);
  EXPECT_EQ(*copy.normal, *mesh.normal);
  EXPECT_EQ(copy.name, mesh.name);
}

TEST(MeshDataTransform, PartsApplyInOrderPositionRotationScale) {
  const float h = std::sqrt(0.5f);
  struct Case {
    const char* what;
    MeshTransform t;
    Vector3f vertex, normal;
    Vector3f vertex_out, normal_out;
  };
  const Case cases[] = {
      // Position alone leaves normals untouched, not renormalised.
      {"position", {Vector3f(1, 2, 3), std::nullopt, std::nullopt}, {1, 2, 3}, {0, 0, 2}, {0, 0, 0}, {0, 0, 2}},
      // A quarter turn about z, applied inversely.
      {"rotation", {std::nullopt, Eigen::Quaternionf(h, 0, 0, h), std::nullopt}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0},
       {1, 0, 0}},
      // Normals are multiplied by the scale, then normalised.
      {"scale", {std::nullopt, std::nullopt, Vector3f(2, 1, 1)}, {1, 1, 1}, {1, 1, 0}, {2, 1, 1},
       Vector3f(2, 1, 0) / std::sqrt(5.0f)},
      // The position is subtracted before scaling.
      {"position and scale", {Vector3f(1, 0, 0), std::nullopt, Vector3f(2, 2, 2)}, {2, 0, 0}, {0, 0, 1}, {2, 0, 0},
       {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MeshData out = one_vertex(c.vertex, c.normal).transform(c.t);
    expect_near(out.vertices[0], c.vertex_out);
    expect_near((*out.normal)[0], c.normal_out);
    // Tangents are never rotated or scaled.
    EXPECT_EQ((*out.tangents)[0], Eigen::Vector4f(1, 0, 0, 1));
  }
}

TEST(MeshDataTransform, PositionAloneKeepsNormalsBitForBit) {
  const MeshData mesh = one_vertex({1, 2, 3}, {0.3f, 0.4f, 0.5f});
  EXPECT_EQ((*mesh.transform({Vector3f(1, 1, 1), std::nullopt, std::nullopt}).normal)[0], Vector3f(0.3f, 0.4f, 0.5f));
}

TEST(MeshDataTransform, ZeroNormalUnderRotationBecomesNaN) {
  const float h = std::sqrt(0.5f);
  const MeshData out = one_vertex({0, 0, 0}, {0, 0, 0}).transform({std::nullopt, Eigen::Quaternionf(h, 0, 0, h), std::nullopt});
  const Vector3f n = (*out.normal)[0];
  EXPECT_TRUE(std::isnan(n.x()) && std::isnan(n.y()) && std::isnan(n.z()));
}

TEST(MeshDataTransform, RotationIsUsedAsStored) {
  // q = (0, 0, 0, 2) is not unit: v + (w·a + c) with a = 2·(v × u) = 0 leaves v, whatever w.
  // q = (0, 0, 1, 1): a = 2·(v × (0,0,1)) for v = (1,0,0) is (0,−2,0), c = a × u = (−2,0,0),
  // so v' = (1,0,0) + ((0,−2,0) + (−2,0,0)) = (−1,−2,0).
  MeshTransform t{std::nullopt, Eigen::Quaternionf(1, 0, 0, 1), std::nullopt};
  EXPECT_EQ(one_vertex({1, 0, 0}, {0, 0, 1}).transform(t).vertices[0], Vector3f(-1, -2, 0));
}

}  // namespace
