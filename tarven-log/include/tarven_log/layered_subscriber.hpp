#pragma once

#include <memory>
#include <vector>

#include "tarven_log/layer.hpp"
#include "tarven_log/subscriber.hpp"

namespace tarven_log {

/// A subscriber built as a stack of layers, innermost first. An event is enabled when
/// every layer enables it, so a filter layer decides for every layer of the stack; an
/// enabled event then reaches the layers from the innermost to the outermost.
class LayeredSubscriber final : public Subscriber {
public:
  LayeredSubscriber() = default;

  /// This stack with `layer` added on top.
  LayeredSubscriber with(std::shared_ptr<Layer> layer) &&;

  bool enabled(const Metadata& metadata) const override;
  void event(const Event& event) override;

private:
  std::vector<std::shared_ptr<Layer>> layers_;
};

}  // namespace tarven_log
