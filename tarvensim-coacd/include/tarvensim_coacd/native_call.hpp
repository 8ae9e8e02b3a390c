#pragma once

// The one way into the native library: checked parameters, then the call under the
// process-wide lock, so at most one decomposition (log-level call included) runs in
// the process at a time.

#include <expected>
#include <mutex>
#include <string_view>

#include "tarvensim_coacd/config_check.hpp"
#include "tarvensim_coacd/error.hpp"
#include "tarvensim_coacd/mesh_array.hpp"
#include "tarvensim_coacd/mesh_ref.hpp"

namespace tarvensim_coacd {

enum class CoACDLogLevel { Off, Debug, Info, Warn, Error, Critical };

/// "off", "debug", "info", "warn", "error" or "critical".
std::string_view log_level_name(CoACDLogLevel level);

/// The level every call applies before it decomposes; the library stays silent.
inline constexpr CoACDLogLevel kCoACDLogLevel = CoACDLogLevel::Off;

/// The process-wide lock held around every native call.
std::mutex& coacd_lock();

/// Sets the native log level; the caller holds `coacd_lock()`. A failure is the
/// NativeException with the library's message.
std::expected<void, CoACDError> apply_log_level_unlocked(CoACDLogLevel level);

/// Checks `config` (check_config) and the record's pointers ("vertices_count > 0 but
/// vertices_ptr is null", the same for triangles) before taking the lock, then runs the
/// decomposition. The returned array has passed check_mesh_array and frees itself with
/// CoACD_freeMeshArray.
std::expected<OwnedMeshArray, CoACDError> coacd_decompose(const MeshRef& mesh, const CoACDConfig& config);

}  // namespace tarvensim_coacd
