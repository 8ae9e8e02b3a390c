#pragma once

// Messages: a double-buffered queue resource per message type. `update` (once a frame)
// moves the current buffer to the previous one and drops what was there, so a message
// lives for the frame it was written in and the next. Readers keep their own cursor
// (the id of the next message they have not read), so each reader sees each message
// once.

#include <cstddef>
#include <utility>
#include <vector>

namespace app_framework::ecs {

template <class T>
class Messages {
public:
  void write(T message) { current_.push_back({next_id_++, std::move(message)}); }

  /// Ends a frame: the previous buffer's messages are dropped.
  void update() {
    previous_ = std::move(current_);
    current_.clear();
  }

  /// The messages with an id at or after `cursor`, oldest first; moves the cursor past them.
  std::vector<const T*> read(std::size_t& cursor) const {
    std::vector<const T*> out;
    for (const auto* buffer : {&previous_, &current_})
      for (const Stamped& m : *buffer)
        if (m.id >= cursor) out.push_back(&m.message);
    cursor = next_id_;
    return out;
  }

  /// Every message still held, oldest first.
  std::vector<const T*> all() const {
    std::size_t from_start = 0;
    return read(from_start);
  }
  bool empty() const { return previous_.empty() && current_.empty(); }

private:
  struct Stamped {
    std::size_t id;
    T message;
  };
  std::vector<Stamped> previous_;
  std::vector<Stamped> current_;
  std::size_t next_id_ = 0;
};

}  // namespace app_framework::ecs
