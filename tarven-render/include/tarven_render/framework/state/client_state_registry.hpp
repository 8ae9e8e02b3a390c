#pragma once

// The client's states: one value per type, registered once, looked up by type. Only the
// thread that owns the render client touches them, so nothing here locks.
//
//   states.register_state(CommandQueue{});
//   auto [queue, input] = states.query_from<CommandQueue&, const input::Input&>();

#include <algorithm>
#include <array>
#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "tarven_render/framework/state/state_registry_error.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::framework::state {

class ClientStateRegistry;

/// How one element of a `query_from` tuple is fetched: `T&` for write access, `const T&`
/// for read access to the state T.
template <class Access>
struct StateQueryFrom;

template <class T>
struct StateQueryFrom<T&> {
  using State = std::remove_const_t<T>;
  static T& fetch(ClientStateRegistry& states);
};

/// Faults with "Type not found: {}" naming `type_name`: a state the caller relies on is
/// not registered.
[[noreturn]] void fail_type_not_found(std::string_view type_name);

class ClientStateRegistry {
public:
  /// Registers `value` as the state of type T; a second T is refused (and destroyed).
  template <class T>
  std::expected<void, StateRegistryError> register_state(T value) {
    const std::type_index type(typeid(T));
    if (index_.contains(type)) {
      return std::unexpected(StateRegistryError{
          StateRegistryError::DuplicateStateType{std::string(tarven_utils::type_name<T>())}});
    }
    entries_.push_back(StateEntry{std::make_unique<Held<T>>(std::move(value)), type});
    index_.emplace(type, entries_.size() - 1);
    return {};
  }

  template <class T>
  const T* state() const {
    return find<T>();
  }
  template <class T>
  T* state_mut() {
    return find<T>();
  }

  /// The state T, which must be registered (else "Type not found: {}").
  template <class T>
  const T& require() const {
    const T* found = find<T>();
    if (!found) fail_type_not_found(tarven_utils::type_name<T>());
    return *found;
  }
  template <class T>
  T& require_mut() {
    T* found = find<T>();
    if (!found) fail_type_not_found(tarven_utils::type_name<T>());
    return *found;
  }

  /// Accesses to several distinct states at once, in tuple order. A type asked twice
  /// faults with "Duplicate type is not allowed in query" before any lookup; the first
  /// missing one with "Type not found: {}".
  template <class... Access>
  std::tuple<Access...> query_from() {
    std::array<std::type_index, sizeof...(Access)> types{std::type_index(typeid(typename StateQueryFrom<Access>::State))...};
    std::sort(types.begin(), types.end());
    if (std::adjacent_find(types.begin(), types.end()) != types.end()) {
      tarven_utils::fault("Duplicate type is not allowed in query");
    }
    // Braced initialisation evaluates the fetches left to right.
    return std::tuple<Access...>{StateQueryFrom<Access>::fetch(*this)...};
  }

private:
  struct AnyState {
    virtual ~AnyState() = default;
    virtual std::type_index type() const = 0;
  };
  template <class T>
  struct Held final : AnyState {
    explicit Held(T v) : value(std::move(v)) {}
    std::type_index type() const override { return typeid(T); }
    T value;
  };
  struct StateEntry {
    std::unique_ptr<AnyState> value;
    std::type_index type;
  };

  template <class T>
  T* find() const {
    const auto at = index_.find(std::type_index(typeid(T)));
    if (at == index_.end() || at->second >= entries_.size()) return nullptr;
    AnyState& entry = *entries_[at->second].value;
    if (entry.type() != std::type_index(typeid(T))) return nullptr;
    return &static_cast<Held<T>&>(entry).value;
  }

  std::vector<StateEntry> entries_;
  std::unordered_map<std::type_index, std::size_t> index_;
};

template <class T>
T& StateQueryFrom<T&>::fetch(ClientStateRegistry& states) {
  if constexpr (std::is_const_v<T>) {
    return std::as_const(states).template require<State>();
  } else {
    return states.template require_mut<State>();
  }
}

}  // namespace tarven_render::framework::state
