#pragma once

// How systems and sets are placed in a schedule. Labels are names: a system's own
// name, or the name of a set it is in. `before`/`after` order against every system
// carrying the label (a label nobody carries orders nothing); `chain` orders its
// members one after another; run conditions gate a system or every system of a set.
//
//   schedule.add_systems(chain(system("read", read), system("apply", apply).in_set("Physics")));
//   schedule.configure_set(set("Physics").after("Input").run_if(resource_exists<Gravity>()));

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app_framework/app/function_system.hpp"

namespace app_framework::app {

/// A run condition: a system returning bool, with its own last-run tick.
using Condition = std::unique_ptr<System>;

/// Turns a callable returning bool into a run condition named `name`.
template <class F>
Condition condition(std::string name, F f) {
  return make_system(std::move(name), std::move(f));
}

struct SystemConfig {
  std::unique_ptr<System> system;
  std::vector<std::string> sets;
  std::vector<std::string> before_labels;
  std::vector<std::string> after_labels;
  std::vector<Condition> conditions;

  SystemConfig&& in_set(std::string set) && {
    sets.push_back(std::move(set));
    return std::move(*this);
  }
  SystemConfig&& before(std::string label) && {
    before_labels.push_back(std::move(label));
    return std::move(*this);
  }
  SystemConfig&& after(std::string label) && {
    after_labels.push_back(std::move(label));
    return std::move(*this);
  }
  SystemConfig&& run_if(Condition c) && {
    conditions.push_back(std::move(c));
    return std::move(*this);
  }
};

/// A system to add: `f` named `name`.
template <class F>
SystemConfig system(std::string name, F f) {
  return SystemConfig{make_system(std::move(name), std::move(f)), {}, {}, {}, {}};
}

/// Systems added together; chained ones run in the order given.
struct SystemConfigs {
  std::vector<SystemConfig> members;
  bool chained = false;

  SystemConfigs(SystemConfig one) { members.push_back(std::move(one)); }
  SystemConfigs(std::vector<SystemConfig> many, bool chain) : members(std::move(many)), chained(chain) {}
};

template <class... Configs>
SystemConfigs chain(Configs&&... configs) {
  std::vector<SystemConfig> members;
  (members.push_back(std::forward<Configs>(configs)), ...);
  return SystemConfigs(std::move(members), true);
}

template <class... Configs>
SystemConfigs group(Configs&&... configs) {
  std::vector<SystemConfig> members;
  (members.push_back(std::forward<Configs>(configs)), ...);
  return SystemConfigs(std::move(members), false);
}

struct SetConfig {
  std::string name;
  std::vector<std::string> before_labels;
  std::vector<std::string> after_labels;
  std::vector<Condition> conditions;

  SetConfig&& before(std::string label) && {
    before_labels.push_back(std::move(label));
    return std::move(*this);
  }
  SetConfig&& after(std::string label) && {
    after_labels.push_back(std::move(label));
    return std::move(*this);
  }
  SetConfig&& run_if(Condition c) && {
    conditions.push_back(std::move(c));
    return std::move(*this);
  }
};

inline SetConfig set(std::string name) { return SetConfig{std::move(name), {}, {}, {}}; }

}  // namespace app_framework::app
