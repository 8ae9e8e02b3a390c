#pragma once

// The exception-catching flat layer around the native library: no C++ exception
// crosses these functions; a failure comes back as a heap-allocated message that the
// caller releases with CoACD_free_error_message.

#include <exception>

#include "coacd/coacd.h"

extern "C" {

struct CoACD_RunResult {
  struct CoACD_MeshArray meshes;
  /// Null on success; then `meshes` belongs to the caller.
  char* error_message;
};

/// CoACD_run with the same arguments; on a thrown exception the mesh array is empty
/// and the message is the exception's text (or "unknown C++ exception in CoACD_run").
struct CoACD_RunResult CoACD_run_safe(struct CoACD_Mesh const* mesh, double threshold, int max_convex_hull,
                                      int preprocess_mode, int prep_resolution, int sample_resolution,
                                      int mcts_nodes, int mcts_iteration, int mcts_max_depth, bool pca, bool merge,
                                      bool decimate, int max_ch_vertex, bool extrude, double extrude_margin,
                                      int apx_mode, unsigned int seed, bool real_metric);

/// CoACD_setLogLevel; null on success, else the message (or "unknown C++ exception in
/// CoACD_setLogLevel").
char* CoACD_setLogLevel_safe(char const* level);

/// Releases a message of the two calls above; null and the static allocation-failure
/// text are left alone.
void CoACD_free_error_message(char* message);
}

namespace tarvensim_coacd::flat {

/// A zero-terminated heap copy of `text`; null becomes "unknown C++ exception in
/// CoACD"; when allocation fails, the static text "failed to allocate CoACD error
/// message" (never freed).
char* copy_error_message(char const* text) noexcept;

/// Runs `call`; null when it returns, else the copied message of what it threw
/// (`unknown_text` for an object that is no std::exception).
template <class F>
char* catch_into_message(F&& call, char const* unknown_text) noexcept {
  try {
    call();
    return nullptr;
  } catch (const std::exception& error) {
    return copy_error_message(error.what());
  } catch (...) {
    return copy_error_message(unknown_text);
  }
}

}  // namespace tarvensim_coacd::flat
