#pragma once

// The square glTF fixture as a JSON tree with its binary data, for building variants
// (broken accessors, meshopt-compressed views) as GLB files in memory.

#include "common_compiler/mesh/meshopt_transcode.hpp"

#include "mesh_fixtures.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace gltf_fixture {

struct Document {
  nlohmann::json root;
  std::vector<std::uint8_t> data;  // buffer 0
};

inline Document square() {
  Document doc{nlohmann::json::parse(mesh_fixtures::fixture("square.gltf")), {}};
  const std::string bin = mesh_fixtures::fixture("square.bin");
  doc.data.assign(bin.begin(), bin.end());
  return doc;
}

/// A GLB whose binary chunk is `data`, buffer 0 taking it (its uri removed).
inline std::string glb(nlohmann::json root, const std::vector<std::uint8_t>& data) {
  root["buffers"][0].erase("uri");
  return common_compiler::mesh::build_glb(root.dump(), data);
}

inline std::string glb(const Document& doc) { return glb(doc.root, doc.data); }

}  // namespace gltf_fixture
