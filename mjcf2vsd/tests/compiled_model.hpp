#pragma once

#include "mjcf2vsd/async_load.hpp"

#include <common_compiler/load.hpp>
#include <tarvensim_hl/vsd2model/compile_world.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

/// The MJCF file compiled to a world and on to a steppable model, as the reference
/// comparisons need it; a failure of either step fails the test and gives nothing.
inline std::optional<tarvensim_core::model::Model> compiled_model(const std::filesystem::path& file) {
  const common_compiler::MockAsyncLoader loader;
  const auto world = mjcf2vsd::async_load::compile_from_file_async(file, loader);
  if (!world) {
    ADD_FAILURE() << "MJCF compile failed: " << world.error().message();
    return std::nullopt;
  }
  auto model = tarvensim_hl::vsd2model::compile_world(*world);
  if (!model) {
    ADD_FAILURE() << "World compile failed: " << model.error().message();
    return std::nullopt;
  }
  return std::move(*model);
}
