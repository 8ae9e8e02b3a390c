#pragma once

// A batch of file requests served by a remote asset store: each path is requested once,
// then the batch is polled until every request has delivered its bytes or failed.

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tarvensim::loader {

/// Starts the fetch of one file and answers the handle that names it.
template <class Handle>
class RemoteAssetServer {
public:
  virtual ~RemoteAssetServer() = default;
  virtual Handle load(const std::filesystem::path& path) = 0;
};

/// The request has not delivered yet.
struct NotReady {};

/// The file's bytes, not ready, or why it failed.
template <class Error>
using TakeResult = std::variant<std::string, NotReady, Error>;

/// Hands over what a request delivered (the bytes leave the store).
template <class Handle, class Error>
class AssetOwner {
public:
  virtual ~AssetOwner() = default;
  virtual TakeResult<Error> take(const Handle& handle) = 0;
};

template <class Handle, class Error>
struct BatchBinaryRequester {
  /// Requests not yet delivered, in request order.
  std::vector<std::pair<Handle, std::filesystem::path>> pending;
  std::map<std::filesystem::path, std::string> loaded;
  std::map<std::filesystem::path, Error> failed;

  void request(RemoteAssetServer<Handle>& server, const std::filesystem::path& path) {
    pending.emplace_back(server.load(path), path);
  }

  /// Takes what every pending request delivered; true when none is pending any more.
  bool poll(AssetOwner<Handle, Error>& owner) {
    std::vector<std::pair<Handle, std::filesystem::path>> waiting;
    for (auto& [handle, path] : pending) {
      TakeResult<Error> taken = owner.take(handle);
      if (auto* bytes = std::get_if<std::string>(&taken)) loaded.insert_or_assign(path, std::move(*bytes));
      else if (auto* error = std::get_if<Error>(&taken)) failed.insert_or_assign(path, std::move(*error));
      else waiting.emplace_back(std::move(handle), std::move(path));
    }
    pending = std::move(waiting);
    return pending.empty();
  }
};

}  // namespace tarvensim::loader
