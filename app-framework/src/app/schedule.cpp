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

std::vector<std::size_t> Schedule::members(const std::string& label) const {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    const SystemConfig& c = nodes_[i].config;
    if (c.system->name() == label || std::ranges::find(c.sets, label) != c.sets.end()) out.push_back(i);
  }
  return out;
}

void Schedule::build(ecs::World& world) {
  const std::size_t n = nodes_.size();
  std::set<std::pair<std::size_t, std::size_t>> edges(chain_edges_.begin(), chain_edges_.end());
  auto order_groups = [&](const std::vector<std::size_t>& earlier, const std::vector<std::size_t>& later) {
    for (std::size_t from : earlier)
      for (std::size_t to : later)
        if (from != to) edges.emplace(from, to);
  };
  for (std::size_t i = 0; i < n; ++i) {
    for (const std::string& label : nodes_[i].config.before_labels) order_groups({i}, members(label));
    for (const std::string& label : nodes_[i].config.after_labels) order_groups(members(label), {i});
  }
  for (const auto& [name, set] : sets_) {
    const std::vector<std::size_t> inside = members(name);
    for (const std::string& label : set.before_labels) order_groups(inside, members(label));
    for (const std::string& label : set.after_labels) order_groups(members(label), inside);
  }

  // Kahn's algorithm taking the earliest-added ready system first.
  std::vector<std::vector<std::size_t>> next(n);
  std::vector<std::size_t> in_degree(n, 0);
  for (const auto& [from, to] : edges) {
    next[from].push_back(to);
    ++in_degree[to];
  }
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
  for (std::size_t i = 0; i < n; ++i)
    if (in_degree[i] == 0) ready.push(i);
  std::vector<std::size_t> order;
  while (!ready.empty()) {
    const std::size_t i = ready.top();
    ready.pop();
    order.push_back(i);
    for (std::size_t j : next[i])
      if (--in_degree[j] == 0) ready.push(j);
  }
  if (order.size() != n) {
    // What Kahn left has a cycle; peel off systems that only lead out of it.
    std::vector<bool> left(n, false);
    for (std::size_t i = 0; i < n; ++i) left[i] = in_degree[i] > 0;
    for (bool peeled = true; peeled;) {
      peeled = false;
      for (std::size_t i = 0; i < n; ++i) {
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
