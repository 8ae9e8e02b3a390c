#pragma once

// The model panels' fixtures: testdata/tarvenapp/panels/{name}, compiled.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/sim_models.hpp"

namespace tarvenapp_test {

/// `name` with its extension: ".xml" for MJCF, ".json" for a scene-descriptor file.
inline tarvensim_core::model::Model panel_model(const std::string& name) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  const std::filesystem::path file = std::filesystem::path(root ? root : "testdata") / "tarvenapp" / "panels" / name;
  return take(tarvensim::loader::SceneLoaderFromFile{file}.try_load());
}

inline tarvensim_core::model::Model mjcf_model(const std::string& text) {
  return take(tarvensim::loader::SceneLoaderFromBuf{std::nullopt, text, tarvensim::loader::SceneFormat::Mjcf}.try_load());
}

}  // namespace tarvenapp_test
