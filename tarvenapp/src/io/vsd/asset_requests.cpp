/*
 * Requests a scene's referenced files from the asset server and hands over their bytes once
 * loaded, removing them from the store.
 */
#include "asset_requests.hpp"

#include "tarven_utils/fault.hpp"

namespace tarvenapp::io::vsd {

BinaryHandle AssetServerWarp::load(const std::filesystem::path& path) {
  const std::string generic = path.generic_string();
  return server_->load<loader::BinaryAsset>(source_.empty() ? generic : source_ + "://" + generic);
}

tarvensim::loader::TakeResult<AssetLoadError> BinaryAssetOwner::take(const BinaryHandle& handle) {
  const app_framework::asset::LoadState state = server_->load_state(handle);
  if (state.is_failed()) return AssetLoadError{state.error};
  if (!state.is_loaded()) return tarvensim::loader::NotReady{};
  // Removal makes this a one-time take: the bytes leave the store here.
  std::optional<loader::BinaryAsset> asset = store_->remove(handle.id());
  if (!asset) tarven_utils::fault("asset must be exist if load state is Loaded");
  return std::string(reinterpret_cast<const char*>(asset->bytes.data()), asset->bytes.size());
}

}  // namespace tarvenapp::io::vsd
