/*
 * Wraps two library calls so that a C++ exception comes back as a message instead of crossing the
 * extern "C" boundary. A null message means success; any other must be released with
 * CoACD_free_error_message.
 */
#include "tarvensim_coacd/flat_call.hpp"

using tarvensim_coacd::flat::catch_into_message;

extern "C" CoACD_RunResult CoACD_run_safe(CoACD_Mesh const* mesh, double threshold, int max_convex_hull,
                                          int preprocess_mode, int prep_resolution, int sample_resolution,
                                          int mcts_nodes, int mcts_iteration, int mcts_max_depth, bool pca, bool merge,
                                          bool decimate, int max_ch_vertex, bool extrude, double extrude_margin,
                                          int apx_mode, unsigned int seed, bool real_metric) {
  // Starts out empty, so the result is well defined even if CoACD_run throws before the
  // assignment.
  CoACD_RunResult result{CoACD_MeshArray{nullptr, 0}, nullptr};
  result.error_message = catch_into_message(
      [&] {
        // The arguments are positional and many share a type, so two swapped ints or bools would
        // still compile.
        result.meshes = CoACD_run(mesh, threshold, max_convex_hull, preprocess_mode, prep_resolution,
                                  sample_resolution, mcts_nodes, mcts_iteration, mcts_max_depth, pca, merge, decimate,
                                  max_ch_vertex, extrude, extrude_margin, apx_mode, seed, real_metric);
      },
      "unknown C++ exception in CoACD_run");
  // A result with a message carries no meshes, so a caller that sees an error has only the message
  // to release.
  if (result.error_message != nullptr) result.meshes = CoACD_MeshArray{nullptr, 0};
  return result;
}

extern "C" char* CoACD_setLogLevel_safe(char const* level) {
  return catch_into_message([&] { CoACD_setLogLevel(level); }, "unknown C++ exception in CoACD_setLogLevel");
}
