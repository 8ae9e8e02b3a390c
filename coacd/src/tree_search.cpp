/*
 * Picks a cutting plane by growing a tree whose nodes hold sets of pieces. choose_cut puts the
 * part in the root and runs the iterations; each walks down by select, expands at most one node,
 * finishes with a greedy rollout and adds the reward to every node on its path. The root child
 * with the best mean reward supplies the plane, which is then shifted along its axis wherever that
 * lowers the cost. Random numbers are drawn only in candidate_planes.
 */
#include "tree_search.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <array>
#include <span>

#include "random.hpp"

namespace coacd {

namespace {

/// Weight of the exploration term of the upper confidence bound.
constexpr double kExploration = 0.5;
/// Refinement rounds, each halving the step.
constexpr int kRefineRounds = 4;

double worst(const std::vector<Part>& parts) {
  double value = 0.0;
  for (const Part& p : parts) value = std::max(value, p.concavity);
  return value;
}

/// Cost of a set of pieces: the largest concavity plus a share of the volume-weighted mean
/// concavity, so that among cuts that leave the largest concavity as it is, the one that
/// settles the most volume wins.
constexpr double kMeanShare = 0.5;
// Concavities 0.2 and 0.1 with volumes 1 and 3 have a weighted mean of 0.5 / 4 = 0.125 and cost
// 0.2 + 0.5 · 0.125 = 0.2625. The total volume is a divisor and must be positive.
double cost_of(std::span<const Part* const> parts) {
  double largest = 0.0;
  double weighted = 0.0;
  double volume = 0.0;
  for (const Part* p : parts) {
    largest = std::max(largest, p->concavity);
    weighted += p->concavity * p->volume;
    volume += p->volume;
  }
  return largest + kMeanShare * weighted / volume;
}

double cost_of(const std::vector<Part>& parts) {
  std::vector<const Part*> view;
  for (const Part& p : parts) view.push_back(&p);
  return cost_of(view);
}

double cost_of(const Part& a, const Part& b) {
  const std::array<const Part*, 2> pair{&a, &b};
  return cost_of(pair);
}

// Ties keep the lowest index. An empty list also gives 0, so callers must pass at least one piece
// before indexing with the result.
std::size_t worst_index(const std::vector<Part>& parts) {
  std::size_t index = 0;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].concavity > parts[index].concavity) index = i;
  }
  return index;
}

// One state of the search. `planes` and `children` run in parallel once expanded, entry i of both
// being the same move; `total` sums the rewards of the `visits` iterations that passed through.
struct Node {
  std::vector<Part> parts;
  int depth = 0;
  bool expanded = false;
  std::vector<Plane> planes;
  std::vector<std::unique_ptr<Node>> children;  // null where the plane does not split
  int visits = 0;
  double total = 0.0;

  double cost() const { return cost_of(parts); }
};

/// The state after cutting the most concave piece of `parts` by `plane`.
std::optional<std::vector<Part>> after_cut(const std::vector<Part>& parts, const Plane& plane,
                                           const ScoreSettings& score) {
  const std::size_t w = worst_index(parts);
  std::optional<std::pair<Part, Part>> split = split_part(parts[w], plane, score);
  if (!split) return std::nullopt;
  std::vector<Part> next;
  next.reserve(parts.size() + 1);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i != w) next.push_back(parts[i]);
  }
  // The halves go to the end, after the untouched pieces. Cutting the one-piece root therefore
  // gives exactly these two in this order, which choose_cut reads back as below and above.
  next.push_back(std::move(split->first));
  next.push_back(std::move(split->second));
  return next;
}

class Search {
 public:
  Search(const SearchSettings& settings, std::mt19937& rng) : settings_(settings), rng_(rng) {}

  // Tests the combined cost, whereas rollout tests the largest concavity alone: a single piece of
  // concavity 0.04 costs 0.06 and is still searched at a threshold of 0.05.
  bool terminal(const Node& node) const {
    return node.depth >= settings_.max_depth || node.cost() <= settings_.score.threshold;
  }

  void expand(Node& node) {
    node.expanded = true;
    node.planes = candidate_planes(node.parts[worst_index(node.parts)].box, settings_.nodes, rng_);
    for (const Plane& plane : node.planes) {
      std::optional<std::vector<Part>> next = after_cut(node.parts, plane, settings_.score);
      if (!next) {
        // The null keeps later children at the index of their plane.
        node.children.push_back(nullptr);
        continue;
      }
      auto child = std::make_unique<Node>();
      child->parts = std::move(*next);
      child->depth = node.depth + 1;
      node.children.push_back(std::move(child));
    }
  }

  /// Unvisited children first, best one-step cost first; then the upper confidence bound.
  Node* select(Node& node) const {
    Node* best = nullptr;
    double best_key = -std::numeric_limits<double>::infinity();
    for (const auto& child : node.children) {
      if (!child) continue;
      // Rewards are negated costs, so the 1e9 puts unvisited children ahead of visited ones and
      // the lower cost first among them. The logarithm is reached only for a visited child, whose
      // parent then has at least one visit too.
      const double key = child->visits == 0
                             ? 1e9 - child->cost()
                             : child->total / child->visits +
                                   kExploration * std::sqrt(std::log(static_cast<double>(node.visits)) / child->visits);
      if (key > best_key) {
        best_key = key;
        best = child.get();
      }
    }
    return best;
  }

  /// Greedy cuts by the best of the three mid-planes down to the depth limit.
  double rollout(const Node& node) {
    // Cuts a copy, so the node's pieces stay as they are for later iterations.
    std::vector<Part> parts = node.parts;
    for (int depth = node.depth; depth < settings_.max_depth && worst(parts) > settings_.score.threshold; ++depth) {
      const Box& box = parts[worst_index(parts)].box;
      std::optional<std::vector<Part>> best;
      for (int axis = 0; axis < 3; ++axis) {
        const Plane plane{Eigen::Vector3d::Unit(axis), 0.5 * (box.lo[axis] + box.hi[axis])};
        std::optional<std::vector<Part>> next = after_cut(parts, plane, settings_.score);
        if (next && (!best || cost_of(*next) < cost_of(*best))) best = std::move(next);
      }
      // None of the three mid-planes splits the worst piece, so the state is scored as it stands.
      if (!best) break;
      parts = std::move(*best);
    }
    return cost_of(parts);
  }

  void iterate(Node& root, double scale) {
    std::vector<Node*> path{&root};
    Node* node = &root;
    while (!terminal(*node)) {
      if (!node->expanded) {
        expand(*node);
        node = select(*node);
        // With no usable child the path ends at the expanded node, which is then rolled out
        // itself.
        if (node != nullptr) path.push_back(node);
        break;
      }
      node = select(*node);
      if (node == nullptr) break;
      path.push_back(node);
    }
    // `node` may be null here, but the path holds at least the root. Dividing by the root's cost
    // makes rewards relative: ending at half that cost gives −0.5.
    const double reward = -rollout(*path.back()) / scale;
    for (Node* visited : path) {
      ++visited->visits;
      visited->total += reward;
    }
  }

 private:
  const SearchSettings& settings_;
  std::mt19937& rng_;
};

}  // namespace

std::vector<Plane> candidate_planes(const Box& box, int count, std::mt19937& rng) {
  std::vector<Plane> planes;
  planes.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    const int axis = k % 3;
    // Shares `count` among the axes, earlier ones taking the remainder: 8 planes give 3, 3 and 2
    // slots.
    const int slots = (count - axis + 2) / 3;
    const int slot = k / 3;
    // Kept off the slot ends so that no plane touches the box.
    const double fraction = (slot + 0.05 + 0.9 * uniform01(rng)) / slots;
    planes.push_back({Eigen::Vector3d::Unit(axis), box.lo[axis] + fraction * (box.hi[axis] - box.lo[axis])});
  }
  return planes;
}

std::optional<CutChoice> choose_cut(const Part& part, const SearchSettings& settings, std::mt19937& rng) {
  Node root;
  root.parts.push_back(part);
  Search search(settings, rng);
  // Keeps the divisor of the rewards above zero when the part has zero cost.
  const double scale = std::max(cost_of(root.parts), std::numeric_limits<double>::min());
  for (int i = 0; i < settings.iterations; ++i) search.iterate(root, scale);

  // The first move with the best mean reward, ties to the better one-step cost.
  std::size_t chosen = root.children.size();
  for (std::size_t i = 0; i < root.children.size(); ++i) {
    const Node* c = root.children[i].get();
    if (c == nullptr) continue;
    if (chosen == root.children.size()) {
      chosen = i;
      continue;
    }
    const Node* b = root.children[chosen].get();
    // An unvisited child has no mean and ranks behind visited ones; two unvisited children tie and
    // are settled by cost.
    const double mean_c = c->visits > 0 ? c->total / c->visits : -std::numeric_limits<double>::infinity();
    const double mean_b = b->visits > 0 ? b->total / b->visits : -std::numeric_limits<double>::infinity();
    if (mean_c > mean_b || (mean_c == mean_b && c->cost() < b->cost())) chosen = i;
  }
  // Reached when no candidate split the part, and also when the root was already terminal or no
  // iteration ran, since it then has no children.
  if (chosen == root.children.size()) return std::nullopt;

  Plane plane = root.planes[chosen];
  std::vector<Part>& best_parts = root.children[chosen]->parts;
  CutChoice choice{plane, std::move(best_parts[0]), std::move(best_parts[1])};
  double best_cost = cost_of(choice.below, choice.above);

  // Local refinement along the chosen axis.
  Eigen::Index axis = 0;
  plane.normal.cwiseAbs().maxCoeff(&axis);
  const double lo = part.box.lo[axis];
  const double hi = part.box.hi[axis];
  // Starts at half a slot of the first axis: 12 nodes make 4 slots, so the steps are 1/8, 1/16,
  // 1/32 and 1/64 of the box's extent.
  double step = (hi - lo) / (2.0 * std::max(1, (settings.nodes + 2) / 3));
  for (int round = 0; round < kRefineRounds; ++round, step *= 0.5) {
    for (const double direction : {-1.0, 1.0}) {
      // Measured from the best plane so far, which may have moved earlier in the same round.
      const double offset = choice.plane.offset + direction * step;
      if (!(offset > lo && offset < hi)) continue;
      const Plane trial{choice.plane.normal, offset};
      std::optional<std::pair<Part, Part>> split = split_part(part, trial, settings.score);
      if (!split) continue;
      const double cost = cost_of(split->first, split->second);
      if (cost < best_cost) {
        best_cost = cost;
        choice = {trial, std::move(split->first), std::move(split->second)};
      }
    }
  }
  return choice;
}

}  // namespace coacd
