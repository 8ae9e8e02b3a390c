#include "app_framework/app/schedule.hpp"

#include <algorithm>
#include <functional>
#include <queue>
#include <set>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace app_framework::app {

void Schedule::add_systems(SystemConfigs configs) {
  const std::size_t first = nodes_.size();
  for (SystemConfig& config : configs.members) nodes_.push_back({std::move(config)});
  if (configs.chained)
    for (std::size_t i = first + 1; i < nodes_.size(); ++i) chain_edges_.emplace_back(i - 1, i);
  built_ = false;
}

void Schedule::configure_set(SetConfig config) {
  SetNode& node = sets_[config.name];
  for (std::string& label : config.before_labels) node.before_labels.push_back(std::move(label));
  for (std::string& label : config.after_labels) node.after_labels.push_back(std::move(label));
  for (Condition& c : config.conditions) node.conditions.push_back(std::move(c));
  built_ = false;
}

// The graph holds the systems (nodes 0..n-1) and, for every label, a start and an end
// node: a label's members lie between them, and "X after Y" is an edge from Y's end to
// X's start. A set without systems still links its start to its end, so ordering passes
// through it.
void Schedule::build(ecs::World& world) {
  const std::size_t n = nodes_.size();
  std::map<std::string, std::size_t> label_start;
  auto start_of = [&](const std::string& label) {
    return label_start.try_emplace(label, n + 2 * label_start.size()).first->second;
  };
  auto end_of = [&](const std::string& label) { return start_of(label) + 1; };
  std::set<std::pair<std::size_t, std::size_t>> edges;
  for (const auto& [from, to] : chain_edges_) edges.emplace(from, to);
  auto in_label = [&](std::size_t system, const std::string& label) {
    edges.emplace(start_of(label), system);
    edges.emplace(system, end_of(label));
  };
  for (std::size_t i = 0; i < n; ++i) {
    const SystemConfig& config = nodes_[i].config;
    in_label(i, config.system->name());
    for (const std::string& set : config.sets) in_label(i, set);
    for (const std::string& label : config.before_labels) edges.emplace(i, start_of(label));
    for (const std::string& label : config.after_labels) edges.emplace(end_of(label), i);
  }
  for (const auto& [name, set] : sets_) {
    edges.emplace(start_of(name), end_of(name));
    for (const std::string& label : set.before_labels) edges.emplace(end_of(name), start_of(label));
    for (const std::string& label : set.after_labels) edges.emplace(end_of(label), start_of(name));
  }
  // A system ordered against its own label (or a set it is in) is not a cycle.
  for (std::size_t i = 0; i < n; ++i) {
    const SystemConfig& config = nodes_[i].config;
    auto own = [&](const std::string& label) {
      return label == config.system->name() || std::ranges::find(config.sets, label) != config.sets.end();
    };
    for (const std::string& label : config.before_labels)
      if (own(label)) edges.erase({i, start_of(label)});
    for (const std::string& label : config.after_labels)
      if (own(label)) edges.erase({end_of(label), i});
  }

  // Kahn's algorithm: label nodes are passed as soon as they are ready, then the
  // earliest-added ready system goes first.
  const std::size_t total = n + 2 * label_start.size();
  std::vector<std::vector<std::size_t>> next(total);
  std::vector<std::size_t> in_degree(total, 0);
  for (const auto& [from, to] : edges) {
    next[from].push_back(to);
    ++in_degree[to];
  }
  auto later = [n](std::size_t a, std::size_t b) { return std::pair(a < n, a) > std::pair(b < n, b); };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> ready(later);
  for (std::size_t i = 0; i < total; ++i)
    if (in_degree[i] == 0) ready.push(i);
  std::vector<std::size_t> order;
  std::size_t passed = 0;
  while (!ready.empty()) {
    const std::size_t i = ready.top();
    ready.pop();
    ++passed;
    if (i < n) order.push_back(i);
    for (std::size_t j : next[i])
      if (--in_degree[j] == 0) ready.push(j);
  }
  if (passed != total) {
    // What Kahn left has a cycle; peel off nodes that only lead out of it.
    std::vector<bool> left(total, false);
    for (std::size_t i = 0; i < total; ++i) left[i] = in_degree[i] > 0;
    for (bool peeled = true; peeled;) {
      peeled = false;
      for (std::size_t i = 0; i < total; ++i) {
        if (!left[i]) continue;
        if (std::ranges::none_of(next[i], [&](std::size_t j) { return left[j]; })) {
          left[i] = false;
          peeled = true;
        }
      }
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < n; ++i)
      if (left[i]) names.push_back(nodes_[i].config.system->name());
    if (names.empty())
      for (const auto& [label, first] : label_start)
        if (left[first] || left[first + 1]) names.push_back(label);
    tarven_utils::fault(
        fmt::format("{} has a dependency cycle among the systems {}", label_, fmt::join(names, ", ")));
  }
  for (Node& node : nodes_) node.config.system->initialize(world);
  order_ = std::move(order);
  built_ = true;
}

bool Schedule::conditions_hold(std::size_t node, ecs::World& world, std::map<std::string, bool>& set_verdicts) {
  auto all_hold = [&](std::vector<Condition>& conditions) {
    bool verdict = true;
    for (Condition& c : conditions) verdict = c->run(world).value_or(false) && verdict;
    return verdict;
  };
  bool verdict = true;
  for (const std::string& name : nodes_[node].config.sets) {
    auto set = sets_.find(name);
    if (set == sets_.end()) continue;
    auto [known, fresh] = set_verdicts.emplace(name, false);
    if (fresh) known->second = all_hold(set->second.conditions);
    verdict = known->second && verdict;
  }
  return all_hold(nodes_[node].config.conditions) && verdict;
}

void Schedule::run(ecs::World& world) {
  if (!built_) build(world);
  std::map<std::string, bool> set_verdicts;
  for (std::size_t i : order_)
    if (conditions_hold(i, world, set_verdicts)) nodes_[i].config.system->run(world);
}

std::vector<std::string> Schedule::order(ecs::World& world) {
  if (!built_) build(world);
  std::vector<std::string> names;
  for (std::size_t i : order_) names.push_back(nodes_[i].config.system->name());
  return names;
}

}  // namespace app_framework::app
