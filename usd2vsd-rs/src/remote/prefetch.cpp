#include <exception>
#include <functional>
#include <system_error>
#include <memory>
#include <thread>
#include <vector>

#include "log_target.hpp"
#include "tarven_log/log.hpp"
#include "usd2vsd_rs/remote/remote.hpp"

namespace usd2vsd_rs::remote {

namespace fs = std::filesystem;

namespace {

/// One URL's download on its own thread; `done` stays false when the body ended early.
struct Worker {
  std::string url{};
  std::optional<fs::path> path{};
  bool done = false;
  std::thread thread{};
};

void run(Worker& worker, const RemoteDownloadSettings& settings) noexcept {
  try {
    worker.path = resolve_asset_path(worker.url, settings);
    worker.done = true;
  } catch (...) {
    worker.done = false;
  }
}

}  // namespace

std::map<std::string, std::optional<fs::path>> prefetch_assets(const std::set<std::string>& urls,
                                                               const RemoteDownloadSettings& settings) {
  // Workers keep their place: each thread writes into its own element.
  std::vector<std::unique_ptr<Worker>> workers;
  for (const std::string& url : urls) {
    auto worker = std::make_unique<Worker>(Worker{.url = url});
    try {
      worker->thread = std::thread(run, std::ref(*worker), std::cref(settings));
    } catch (const std::system_error& error) {
      // Left out: the material conversion fetches it on its own thread.
      TARVEN_LOG_WARN(kLogTarget, "Could not start the remote USD asset download of {}: {}", url, error.what());
      continue;
    }
    workers.push_back(std::move(worker));
  }
  std::map<std::string, std::optional<fs::path>> out;
  for (auto& worker : workers) {
    worker->thread.join();
    if (worker->done)
      out.emplace(worker->url, std::move(worker->path));
    else
      TARVEN_LOG_WARN(kLogTarget, "Remote USD asset download worker panicked");
  }
  return out;
}

}  // namespace usd2vsd_rs::remote
