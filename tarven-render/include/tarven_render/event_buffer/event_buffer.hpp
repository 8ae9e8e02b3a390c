#pragma once

// What the service events of one drain leave for the scripting side beyond the client
// states: at most one value per type, emptied before each drain.

#include <any>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace tarven_render::event_buffer {

class EventBuffer {
public:
  /// Stores `value` as the buffer's T, replacing an earlier one.
  template <class T>
  void insert(T value) {
    values_.insert_or_assign(std::type_index(typeid(T)), std::any(std::move(value)));
  }
  template <class T>
  const T* get() const {
    const auto at = values_.find(std::type_index(typeid(T)));
    return at == values_.end() ? nullptr : std::any_cast<T>(&at->second);
  }
  bool empty() const { return values_.empty(); }
  void clear() { values_.clear(); }

private:
  std::unordered_map<std::type_index, std::any> values_;
};

}  // namespace tarven_render::event_buffer
