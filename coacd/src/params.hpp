#pragma once

// The decomposition parameters of one run and their checks.

namespace coacd {

enum class PreprocessMode { Auto, On, Off };

struct Params {
  double threshold = 0.1;
  int max_convex_hull = -1;
  PreprocessMode preprocess_mode = PreprocessMode::Auto;
  int prep_resolution = 50;
  int sample_resolution = 2000;
  int mcts_nodes = 20;
  int mcts_iteration = 5;
  int mcts_max_depth = 1;
  bool pca = false;
  bool merge = false;
  bool decimate = false;
  int max_ch_vertex = 256;
  bool extrude = false;
  double extrude_margin = 0.01;
  bool box_mode = false;
  unsigned int seed = 0;
  bool real_metric = false;
};

/// Throws std::invalid_argument naming the first parameter out of range.
void validate(const Params& params);

}  // namespace coacd
