#pragma once

// Models compiled from scene-descriptor JSON written in the test, as if read from a
// "scene.json" in the working directory (their assets are buffers, no files).

#include <string>

#include <gtest/gtest.h>

#include "tarvensim/loader/scene_loader.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarven_utils/fault.hpp"

namespace tarvenapp_test {

/// The compiled model of the scene, or a fault with the loader's message.
inline tarvensim_core::model::Model compile_scene(const std::string& json) {
  using tarvensim::loader::SceneFormat;
  auto model = tarvensim::loader::SceneLoaderFromBuf{"scene.json", json, SceneFormat::Vsd}.try_load();
  if (!model) tarven_utils::fault("scene did not compile: " + model.error().message());
  return std::move(*model);
}

}  // namespace tarvenapp_test
