#pragma once

// The state of the one scene load that may run: whether a load runs, and the task that
// walks it from the scene file through its referenced files to compilation.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app_framework/asset/handle.hpp"
#include "tarvenapp/io/vsd/scene_loading_settings.hpp"
#include "tarvenapp/loader/binary_asset.hpp"
#include "tarvensim/loader/batch_binary_requester.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace tarvenapp::io::vsd {

/// Whether a scene load runs (resource).
enum class SceneLoadingState : std::uint8_t { Idle = 0, Loading = 1 };

/// Why the asset server could not deliver a file.
struct AssetLoadError {
  std::string text;
};

using BinaryRequests = tarvensim::loader::BatchBinaryRequester<app_framework::asset::Handle<loader::BinaryAsset>,
                                                               AssetLoadError>;
using LoadedFiles = std::map<std::filesystem::path, std::string>;
using FailedFiles = std::map<std::filesystem::path, AssetLoadError>;

/// Waiting for the scene file's World.
struct LoadingWorld {
  app_framework::asset::Handle<velkora_scene_descriptor::World> handle;
};
/// The World is out of its store; its referenced files are on their way.
struct LoadingAssets {
  std::unique_ptr<velkora_scene_descriptor::World> world;
  BinaryRequests requests;
};
struct LoadSucceeded {
  std::unique_ptr<velkora_scene_descriptor::World> world;
  LoadedFiles files;
};
struct Finished {
  std::variant<LoadSucceeded, FailedFiles> result;
};
/// Held while a system works on the task.
struct Taken {};

using VsdLoadTaskStatus = std::variant<LoadingWorld, LoadingAssets, Finished, Taken>;

/// Present exactly while a load runs (resource).
struct VsdLoadingTask {
  /// The scene file's asset source ("" the default).
  std::string source;
  VsdLoadTaskStatus status;
  SceneLoadingSettings settings;
  /// The scene file's path within its source.
  std::optional<std::filesystem::path> source_path;
};

}  // namespace tarvenapp::io::vsd

TARVEN_TYPE_NAME(tarvenapp::io::vsd::SceneLoadingState, "tarvenapp::io::vsd::SceneLoadingState");
TARVEN_TYPE_NAME(tarvenapp::io::vsd::VsdLoadingTask, "tarvenapp::io::vsd::VsdLoadingTask");
