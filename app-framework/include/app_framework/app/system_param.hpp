#pragma once

// The parameters a system may take, each resolved by its type:
//
//   Res<T>, ResMut<T>           the resource T (missing: the run is skipped)
//   std::optional<Res<T>>       the resource T when present
//   Query<Data, Filters...>     entities, judged against the system's ticks
//   Commands                    deferred changes, applied right after the system
//   Local<T>                    a value kept by this system between runs
//   RemovedComponents<T>        entities that lost a T since the system's last run
//   MessageReader<T>, MessageWriter<T>   messages of type T (unregistered: skipped)
//
// Each ParamTrait gives the per-system State, what is missing (a reason or null), how
// to make the parameter, and what to apply after the run.

#include <cstddef>
#include <optional>
#include <vector>

#include "app_framework/app/system.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/ecs/removed_components.hpp"

namespace app_framework::app {

inline constexpr const char* kMissingResource = "Resource does not exist";
inline constexpr const char* kMissingMessage = "Message not initialized";

template <class T>
class Res : public ecs::Ref<T> {
  using ecs::Ref<T>::Ref;
};

template <class T>
class ResMut : public ecs::Mut<T> {
  using ecs::Mut<T>::Mut;
};

template <class T>
class Local {
public:
  explicit Local(T& value) : value_(&value) {}
  T& operator*() const { return *value_; }
  T* operator->() const { return value_; }

private:
  T* value_;
};

template <class T>
class MessageReader {
public:
  MessageReader(const ecs::Messages<T>& messages, std::size_t& cursor) : messages_(&messages), cursor_(&cursor) {}
  /// The messages this reader has not seen yet, oldest first.
  std::vector<const T*> read() { return messages_->read(*cursor_); }

private:
  const ecs::Messages<T>* messages_;
  std::size_t* cursor_;
};

template <class T>
class MessageWriter {
public:
  explicit MessageWriter(ecs::Messages<T>& messages) : messages_(&messages) {}
  void write(T message) { messages_->write(std::move(message)); }

private:
  ecs::Messages<T>* messages_;
};

/// Defaults for parameters without state, always available.
struct StatelessParam {
  struct State {};
  static State init(ecs::World&) { return {}; }
  static const char* missing(const ecs::World&) { return nullptr; }
  static void apply(ecs::World&, State&) {}
};

template <class P>
struct ParamTrait;

template <class T>
struct ParamTrait<Res<T>> : StatelessParam {
  static const char* missing(const ecs::World& w) { return w.contains_resource<T>() ? nullptr : kMissingResource; }
  static Res<T> get(ecs::World& w, State&, const SystemMeta& m) {
    return Res<T>(*w.get_resource<T>(), *w.resource_ticks<T>(), m.last_run, m.this_run);
  }
};

template <class T>
struct ParamTrait<ResMut<T>> : StatelessParam {
  static const char* missing(const ecs::World& w) { return w.contains_resource<T>() ? nullptr : kMissingResource; }
  static ResMut<T> get(ecs::World& w, State&, const SystemMeta& m) {
    return ResMut<T>(w.resource<T>(), *w.resource_ticks<T>(), m.last_run, m.this_run);
  }
};

template <class T>
struct ParamTrait<std::optional<Res<T>>> : StatelessParam {
  static std::optional<Res<T>> get(ecs::World& w, State& s, const SystemMeta& m) {
    if (!w.contains_resource<T>()) return std::nullopt;
    return ParamTrait<Res<T>>::get(w, s, m);
  }
};

template <class Data, class... Filters>
struct ParamTrait<ecs::Query<Data, Filters...>> : StatelessParam {
  static ecs::Query<Data, Filters...> get(ecs::World& w, State&, const SystemMeta& m) {
    return ecs::Query<Data, Filters...>(w, m.last_run, m.this_run);
  }
};

template <class T>
struct ParamTrait<ecs::RemovedComponents<T>> : StatelessParam {
  static ecs::RemovedComponents<T> get(ecs::World& w, State&, const SystemMeta& m) {
    return ecs::RemovedComponents<T>(w, m.last_run, m.this_run);
  }
};

template <>
struct ParamTrait<ecs::Commands> : StatelessParam {
  using State = ecs::CommandQueue;
  static State init(ecs::World&) { return {}; }
  static ecs::Commands get(ecs::World& w, State& queue, const SystemMeta&) { return ecs::Commands(w, queue); }
  static void apply(ecs::World& w, State& queue) { queue.apply(w); }
};

template <class T>
struct ParamTrait<Local<T>> : StatelessParam {
  using State = T;
  static State init(ecs::World&) { return T{}; }
  static Local<T> get(ecs::World&, State& value, const SystemMeta&) { return Local<T>(value); }
  static void apply(ecs::World&, State&) {}
};

template <class T>
struct ParamTrait<MessageReader<T>> : StatelessParam {
  using State = std::size_t;  // the reader's cursor
  static State init(ecs::World&) { return 0; }
  static const char* missing(const ecs::World& w) {
    return w.contains_resource<ecs::Messages<T>>() ? nullptr : kMissingMessage;
  }
  static MessageReader<T> get(ecs::World& w, State& cursor, const SystemMeta&) {
    return MessageReader<T>(*w.get_resource<ecs::Messages<T>>(), cursor);
  }
  static void apply(ecs::World&, State&) {}
};

template <class T>
struct ParamTrait<MessageWriter<T>> : StatelessParam {
  static const char* missing(const ecs::World& w) {
    return w.contains_resource<ecs::Messages<T>>() ? nullptr : kMissingMessage;
  }
  static MessageWriter<T> get(ecs::World& w, State&, const SystemMeta&) {
    return MessageWriter<T>(w.resource<ecs::Messages<T>>());
  }
};

}  // namespace app_framework::app
