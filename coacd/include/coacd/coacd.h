// Flat C interface of the approximate convex decomposition library.
//
// One call decomposes a closed triangle mesh into convex parts. Meshes cross
// the interface as plain arrays: three doubles per vertex and three signed
// 32-bit indices per triangle. Arrays returned by CoACD_run belong to the
// library and are released with CoACD_freeMeshArray.
#ifndef COACD_COACD_H
#define COACD_COACD_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct CoACD_Mesh {
  double* vertices_ptr;
  uint64_t vertices_count;
  int* triangles_ptr;
  uint64_t triangles_count;
};

struct CoACD_MeshArray {
  struct CoACD_Mesh* meshes_ptr;
  uint64_t meshes_count;
};

// preprocess_mode: 0 auto, 1 on, 2 off.
enum { preprocess_auto = 0, preprocess_on = 1, preprocess_off = 2 };
// apx_mode: 0 convex hulls, 1 boxes.
enum { apx_ch = 0, apx_box = 1 };

// Decomposes `input`. Throws (as C++) on invalid parameters or input; the
// exception-catching layer of the caller turns that into a message.
struct CoACD_MeshArray CoACD_run(struct CoACD_Mesh const* input, double threshold,
                                 int max_convex_hull, int preprocess_mode,
                                 int prep_resolution, int sample_resolution,
                                 int mcts_nodes, int mcts_iteration, int mcts_max_depth,
                                 bool pca, bool merge, bool decimate, int max_ch_vertex,
                                 bool extrude, double extrude_margin, int apx_mode,
                                 unsigned int seed, bool real_metric);

// Releases every mesh of `arr` and the array itself. Null arrays are ignored.
void CoACD_freeMeshArray(struct CoACD_MeshArray arr);

// One of "off", "debug", "info", "warn", "error", "critical".
void CoACD_setLogLevel(char const* level);

#ifdef __cplusplus
}
#endif

#endif
