#pragma once

#include <cstdio>
#include <memory>

#include <spdlog/sinks/ansicolor_sink.h>

#include "tarven_log/layer.hpp"

namespace tarven_log::platform::native {

/// Writes every event it receives as one console line through spdlog's ANSI colour
/// sink, with the colour mode fixed when the layer is made.
class ConsoleLayer final : public Layer {
public:
  ConsoleLayer(std::FILE* out, bool colour);

  void on_event(const Event& event) override;

private:
  std::shared_ptr<spdlog::sinks::ansicolor_sink<spdlog::details::console_mutex>> sink_;
};

}  // namespace tarven_log::platform::native
