#pragma once

// Commands and systems that leave a trace: each command appends its label to the
// world's Applied record when the service applies it, so a test reads the order in
// which a frame's commands arrived.

#include <memory>
#include <string>
#include <vector>

#include "app_framework/ecs/world.hpp"
#include "tarven_render/command/sync_command.hpp"

namespace tarven_render::testing {

struct Applied {
  std::vector<std::string> labels;
};

/// A command that a test can name while it travels.
class Labelled {
public:
  virtual ~Labelled() = default;
  virtual const std::string& label() const = 0;
};

class Recorded final : public command::SyncCommand, public Labelled {
public:
  explicit Recorded(std::string label) : label_(std::move(label)) {}
  void apply(app_framework::ecs::World& world) && override {
    world.init_resource<Applied>().labels.push_back(std::move(label_));
  }
  const std::string& label() const override { return label_; }

private:
  std::string label_;
};

inline std::unique_ptr<command::SyncCommand> recorded(std::string label) {
  return std::make_unique<Recorded>(std::move(label));
}

/// The labels a list of commands leaves when applied in order to a fresh world.
inline std::vector<std::string> labels_of(command::CommandList commands) {
  app_framework::ecs::World world;
  command::SyncFrame{std::move(commands)}.apply(world);
  const Applied* applied = world.get_resource<Applied>();
  return applied ? applied->labels : std::vector<std::string>{};
}

}  // namespace tarven_render::testing
