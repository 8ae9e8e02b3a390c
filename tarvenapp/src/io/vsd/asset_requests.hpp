#pragma once

// The referenced files of a scene as asset-server requests: loads of `BinaryAsset` in the
// scene's asset source, and their bytes taken out of the store once loaded.

#include <filesystem>
#include <string>

#include "app_framework/asset/asset_server.hpp"
#include "app_framework/asset/assets.hpp"
#include "tarvenapp/io/vsd/vsd_loading_task.hpp"

namespace tarvenapp::io::vsd {

using BinaryHandle = app_framework::asset::Handle<loader::BinaryAsset>;

class AssetServerWarp final : public tarvensim::loader::RemoteAssetServer<BinaryHandle> {
public:
  AssetServerWarp(std::string source, app_framework::asset::AssetServer& server)
      : source_(std::move(source)), server_(&server) {}
  BinaryHandle load(const std::filesystem::path& path) override;

private:
  std::string source_;
  app_framework::asset::AssetServer* server_;
};

class BinaryAssetOwner final : public tarvensim::loader::AssetOwner<BinaryHandle, AssetLoadError> {
public:
  BinaryAssetOwner(app_framework::asset::Assets<loader::BinaryAsset>& store, const app_framework::asset::AssetServer& server)
      : store_(&store), server_(&server) {}
  tarvensim::loader::TakeResult<AssetLoadError> take(const BinaryHandle& handle) override;

private:
  app_framework::asset::Assets<loader::BinaryAsset>* store_;
  const app_framework::asset::AssetServer* server_;
};

}  // namespace tarvenapp::io::vsd
