/*
 * Calls the library under one process-wide lock and takes ownership of what it returns.
 * coacd_decompose checks the config and the mesh record before locking, then sets the log level
 * and runs within the same locked section, so no other holder of the lock can change the level in
 * between. Error messages become strings and are freed, and a returned array gets an owner before
 * it is examined.
 */
#include "tarvensim_coacd/native_call.hpp"

#include <string>

#include "tarven_utils/utf8.hpp"
#include "tarvensim_coacd/flat_call.hpp"

namespace tarvensim_coacd {
namespace {

/// The message as text (invalid UTF-8 sequences replaced), released afterwards.
std::string take_message(char* message) {
  // The text is copied before the release; the pointer must not be used after this call.
  std::string text = tarven_utils::text::utf8_lossy(message);
  CoACD_free_error_message(message);
  return text;
}

}  // namespace

std::string_view log_level_name(CoACDLogLevel level) {
  switch (level) {
    case CoACDLogLevel::Off: return "off";
    case CoACDLogLevel::Debug: return "debug";
    case CoACDLogLevel::Info: return "info";
    case CoACDLogLevel::Warn: return "warn";
    case CoACDLogLevel::Error: return "error";
    case CoACDLogLevel::Critical: return "critical";
  }
  // Reached only by a value outside the enumerators. With no default label above, compilers can
  // warn when a new level lacks its case.
  return "off";
}

std::mutex& coacd_lock() {
  // Created on first use, which the language makes thread-safe, and shared by every caller in the
  // process.
  static std::mutex lock;
  return lock;
}

// The caller must already hold coacd_lock(). A std::mutex cannot be taken twice by one thread, so
// this function must not lock it itself.
std::expected<void, CoACDError> apply_log_level_unlocked(CoACDLogLevel level) {
  // The temporary string lives until the end of the full expression, so its pointer stays valid
  // throughout the call.
  char* message = CoACD_setLogLevel_safe(std::string(log_level_name(level)).c_str());
  if (message != nullptr) return std::unexpected(CoACDError{NativeException{take_message(message)}});
  return {};
}

std::expected<OwnedMeshArray, CoACDError> coacd_decompose(const MeshRef& mesh, const CoACDConfig& config) {
  if (auto checked = check_config(config); !checked) return std::unexpected(std::move(checked.error()));
  const CoACD_Mesh& input = mesh.native();
  if (input.vertices_count > 0 && input.vertices_ptr == nullptr) {
    return std::unexpected(CoACDError{InvalidInput{"vertices_count > 0 but vertices_ptr is null"}});
  }
  if (input.triangles_count > 0 && input.triangles_ptr == nullptr) {
    return std::unexpected(CoACDError{InvalidInput{"triangles_count > 0 but triangles_ptr is null"}});
  }
  // Held until the function returns, so decompositions run one at a time.
  const std::lock_guard guard(coacd_lock());
  if (auto applied = apply_log_level_unlocked(kCoACDLogLevel); !applied) {
    return std::unexpected(std::move(applied.error()));
  }
  const CoACD_RunResult run = CoACD_run_safe(
      &input, config.threshold, config.max_convex_hull, static_cast<int>(config.preprocess_mode),
      config.prep_resolution, config.sample_resolution, config.mcts_nodes, config.mcts_iteration,
      config.mcts_max_depth, config.pca, config.merge, config.decimate, config.max_ch_vertex, config.extrude,
      config.extrude_margin, static_cast<int>(config.apx_mode), config.seed, config.real_metric);
  // CoACD_run_safe empties the mesh array whenever it sets a message, so the message is all there
  // is to free.
  if (run.error_message != nullptr) return std::unexpected(CoACDError{NativeException{take_message(run.error_message)}});
  // Ownership begins before the check, so an array that fails it is still released.
  OwnedMeshArray owned(run.meshes, &CoACD_freeMeshArray);
  if (auto checked = check_mesh_array(owned.get()); !checked) return std::unexpected(std::move(checked.error()));
  return owned;
}

}  // namespace tarvensim_coacd
