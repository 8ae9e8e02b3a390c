/*
 * Supplies the Python docstrings of the asset classes as compile-time constants that are looked up
 * through `ClassFacts<T>`. The texts follow the way assets nest: the asset set maps names to
 * meshes, height fields and Gaussian clouds, a mesh asset holds a source, a transform and a
 * cooking policy, and a Gaussian splat refers to its cloud by asset name. Records list their
 * attributes, tagged sources describe their variants and the dict read from `value`, and the
 * cooking policy lists its members. The data members are static constexpr and so implicitly
 * inline, which lets several translation units include the header.
 */
#pragma once

// The rows of the asset-set, height-field, mesh and Gaussian-splat classes: class,
// attribute, member, constructor and `value` docstrings.

#include <array>

#include "velkora_scene_descriptor/serde/compiled_forms.hpp"
#include "vsd/class_facts.hpp"

namespace tarvensim_python::vsd {

namespace descriptor = velkora_scene_descriptor;

template <>
struct ClassFacts<descriptor::assets::AssetSpecs> : ClassFacts<void> {
  // Names are the dictionary keys, so they are unique within one kind of asset. Materials share a
  // single dictionary between two key forms: a user material might be `steel`, while one read from
  // a file would be `parts/arm.obj#steel`, which keeps equal names from different files apart.
  static constexpr std::array<FieldDoc, 6> field_docs{{
      {"meshes", "dict[str, MeshAsset]: (Read/Write) Mesh assets indexed by mesh name."},
      {"materials",
       "dict[str, Material]: (Read/Write) for user defined materials, the key is the material name\n"
       "for in file materials, the key is the path#material_name"},
      {"textures", "dict[str, Texture]: (Read/Write) Texture assets indexed by texture name."},
      {"skybox", "Optional[str]: (Read/Write) `TextureType::Skybox` texture doesn't need material element"},
      {"hfields", "dict[str, HFieldSource]: (Read/Write) Height-field assets indexed by hfield name."},
      {"gaussian_clouds", "dict[str, GaussianCloudSpec]: (Read/Write) Gaussian cloud assets indexed by asset name."},
  }};
};
template <>
struct ClassFacts<descriptor::hfield::HFieldSource> : ClassFacts<void> {
  // Row-major order puts the sample of row r and column c at index r * ncol + c. With `ncol` 4 and
  // `nrow` 3 there are 12 samples, and row 1, column 2 is sample 6. Row 0 lies at the -Y edge, so
  // data with its top row at +Y has to be flipped by rows first.
  static constexpr const char* doc =
      "attention: the height values here (in `source_type.buffer.hfield`) are real values stored in\n"
      "MuJoCo-compatible row-major order, with row 0 on the -Y side and columns increasing toward +X.";
  static constexpr std::array<FieldDoc, 5> field_docs{{
      {"ncol", "int: (Read/Write) the number of columns"},
      {"nrow", "int: (Read/Write) the number of rows"},
      {"size", "list[float]: (Read/Write) World-space X/Y size covered by this height field."},
      {"height_scale", "float: (Read/Write) Multiplier applied to source height samples."},
      {"source_type", "HFieldSourceType: (Read/Write) Backing source data (file path or in-memory buffer)."},
  }};
};
template <>
struct ClassFacts<descriptor::hfield::HFieldSourceType> : ClassFacts<void> {
  // Starts with a newline because no summary sentence comes before the variant list.
  static constexpr const char* doc =
      "\nVariants:\n   path(path: str, content_type: Optional[str])\n   buffer(hfield: numpy.ndarray, name: str)";
  // Both variants have named fields, so the text promises a dict in either case and, unlike the
  // actuator type's, has no None case.
  static constexpr const char* value_doc =
      "dict: Associated data of the active variant.\n\nReturns dict for named-field variants.";
};
template <>
struct ClassFacts<descriptor::mesh::MeshData> : ClassFacts<void> {
  // Splitting means that a corner is stored once per distinct normal. A cube with hard edges has 8
  // corners but needs 24 vertices, 3 at each corner, so its `vertices` and `normal` arrays are
  // (24, 3) and its `texcoord` is (24, 2).
  static constexpr const char* doc =
      "Mesh data with vertex attributes.\n\n"
      "All attribute arrays have one entry per vertex; hard edges are represented by splitting\n"
      "vertices. Vector arrays are read as arrays in JSON and as raw little-endian bytes in MessagePack.";
  // `triangles` is the one array here not counted per vertex: its elements index into `vertices`.
  // None and an empty array mean the same, so code that tests for topology has to treat both
  // alike.
  static constexpr std::array<FieldDoc, 6> field_docs{{
      {"vertices", "numpy.ndarray: (Read/Write) Vertex positions as (N, 3) array."},
      {"triangles",
       "Optional[numpy.ndarray]: (Read/Write) Triangle index buffer. Each element contains three vertex indices "
       "forming a triangle.\nNone or empty means a point cloud without topology."},
      {"texcoord", "Optional[numpy.ndarray]: (Read/Write) Texture coordinates as (N, 2) array, or None."},
      {"normal", "Optional[numpy.ndarray]: (Read/Write) Vertex normals as (N, 3) array, or None."},
      {"tangents", "Optional[numpy.ndarray]: (Read/Write) Vertex tangents as (N, 4) array, or None."},
      {"name", "str: (Read/Write) The name of the mesh (used to reference it in Geometry)."},
  }};
};
template <>
struct ClassFacts<descriptor::mesh::MeshAsset> : ClassFacts<void> {
  // The cooking policy is a default for geometries that use the mesh, which is why it sits on the
  // asset beside the transform.
  static constexpr std::array<FieldDoc, 3> field_docs{{
      {"source", "MeshSource: (Read/Write) Backing mesh source."},
      {"transform", "MeshTransform: (Read/Write) Transform from mesh space to geom space."},
      {"collision_cooking",
       "MeshCollisionCookPolicy: (Read/Write) Default collision cooking policy for geometry usages of this mesh "
       "asset."},
  }};
};
template <>
struct ClassFacts<descriptor::mesh::MeshTransform> : ClassFacts<void> {
  // States the sign and order that the attribute texts leave out: the position is subtracted
  // first, then the inverse rotation is applied.
  static constexpr const char* doc = "From mesh to geom, subtract position and inverse rotation to geom local";
  static constexpr std::array<FieldDoc, 3> field_docs{{
      {"position", "Optional[numpy.ndarray]: (Read/Write) Optional translation applied from mesh space to geom space."},
      {"rotation", "Optional[numpy.ndarray]: (Read/Write) Optional rotation applied from mesh space to geom space."},
      {"scale",
       "Optional[numpy.ndarray]: (Read/Write) Optional per-axis scaling applied from mesh space to geom space."},
  }};
};
template <>
struct ClassFacts<descriptor::mesh::MeshSource> : ClassFacts<void> {
  static constexpr const char* doc =
      "\nVariants:\n   path(path: str, using_meshes: set[str])\n"
      "   buffer(data: MeshData): A simple mesh from custom input buffer, save name here and mesh in loaded_meshes.";
  // Repeats the note on `buffer` from the variant list above, so the two texts have to be edited
  // together. `path` has no note and hence no entry.
  static constexpr std::array<FieldDoc, 1> method_docs{{
      {"buffer", "A simple mesh from custom input buffer, save name here and mesh in loaded_meshes."},
  }};
  static constexpr const char* value_doc =
      "dict: Associated data of the active variant.\n\nReturns dict for named-field variants.";
};
template <>
struct ClassFacts<descriptor::mesh::MeshCollisionCookPolicy> : ClassFacts<void> {
  static constexpr const char* doc =
      "Default collision cooking policy registered by an VSD mesh asset.\n\n"
      "A geometry shape may override it; `ShapeType::Sdf` always selects the SDF policy.";
  // An enumeration, so it fills `member_docs` instead of `field_docs`. The texts describe a chain
  // of fallbacks: `ConvexDecomposition` tries decomposition, then a single convex, then the AABB
  // convex, while `Default` enters that chain at the single convex.
  static constexpr std::array<binding_kit::MemberDoc, 3> member_docs{{
      {"Default", "Use the engine default convex cooking path: single-convex with AABB convex fallback."},
      {"ConvexDecomposition", "Try convex decomposition first, then fall back to the default convex cooking path."},
      {"Sdf", "Use mesh-to-SDF cooking by default."},
  }};
};
template <>
struct ClassFacts<descriptor::gaussian_splat::GaussianSplat> : ClassFacts<void> {
  static constexpr const char* doc = "A Gaussian cloud instance attached to the world or a link.";
  // `asset` is a key into the asset set's `gaussian_clouds`, so many instances can share one
  // cloud. `scale` sizes the instance per axis, whereas `splat_scale` multiplies the covariance of
  // the Gaussians.
  static constexpr std::array<FieldDoc, 8> field_docs{{
      {"name", "Optional[str]: (Read/Write) Optional instance name."},
      {"asset", "str: (Read/Write) Reusable Gaussian cloud asset name."},
      {"position", "numpy.ndarray: (Read/Write) Local translation relative to the parent frame."},
      {"orientation", "numpy.ndarray: (Read/Write) Local orientation relative to the parent frame."},
      {"scale", "numpy.ndarray: (Read/Write) Per-axis instance scale."},
      {"opacity", "float: (Read/Write) Opacity multiplier."},
      {"splat_scale", "float: (Read/Write) Gaussian covariance scale multiplier."},
      {"group", "int: (Read/Write) Visibility group."},
  }};
};
template <>
struct ClassFacts<descriptor::gaussian_splat::GaussianCloudSource> : ClassFacts<void> {
  static constexpr const char* doc = "Source data for a reusable Gaussian cloud asset.";
  static constexpr std::array<FieldDoc, 2> field_docs{{
      {"path", "str: (Read/Write) Gaussian cloud file path."},
      {"content_type", "Optional[str]: (Read/Write) Optional media type of the Gaussian cloud file."},
  }};
};
template <>
struct ClassFacts<descriptor::gaussian_splat::GaussianCloudSpec> : ClassFacts<void> {
  static constexpr const char* doc = "Reusable Gaussian cloud asset: where its data comes from.";
  // The file path is reached through this one attribute, as `source.path`.
  static constexpr std::array<FieldDoc, 1> field_docs{{
      {"source", "GaussianCloudSource: (Read/Write)"},
  }};
};

}  // namespace tarvensim_python::vsd
