#pragma once

// A schedule: systems run one at a time in an order fixed when the schedule is built.
// The order is a topological sort of the before/after, set and chain constraints in
// which ties keep the order the systems were added in. A cycle faults at build,
// naming the systems on it.
//
// Before a system runs, the conditions of its sets (each evaluated at most once per
// schedule run, when the first member is reached) and its own conditions are
// evaluated; all of them are evaluated, so each keeps its own last-run tick, and the
// system runs only when all hold.
//
// A set orders through itself even when no system is in it: "C after B, B after A"
// puts C behind A with B empty.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_framework/app/system_config.hpp"

namespace app_framework::app {

class Schedule {
public:
  explicit Schedule(std::string label) : label_(std::move(label)) {}

  const std::string& label() const { return label_; }
  void add_systems(SystemConfigs configs);
  /// Adds or extends the set's ordering and conditions.
  void configure_set(SetConfig config);

  /// Fixes the run order (again, after additions); faults on a cycle.
  void build(ecs::World& world);
  void run(ecs::World& world);
  /// System names in run order (builds first when needed).
  std::vector<std::string> order(ecs::World& world);

private:
  struct Node {
    SystemConfig config;
  };
  struct SetNode {
    std::vector<std::string> before_labels;
    std::vector<std::string> after_labels;
    std::vector<Condition> conditions;
  };

  bool conditions_hold(std::size_t node, ecs::World& world, std::map<std::string, bool>& set_verdicts);

  std::string label_;
  std::vector<Node> nodes_;
  std::vector<std::pair<std::size_t, std::size_t>> chain_edges_;
  std::map<std::string, SetNode> sets_;
  std::vector<std::size_t> order_;
  bool built_ = false;
};

}  // namespace app_framework::app
