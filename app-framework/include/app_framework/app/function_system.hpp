#pragma once

// Systems made from callables. A callable taking parameters of the kinds listed in
// system_param.hpp gets them resolved by type; a callable taking only `World&` is
// exclusive and gets the whole world. A callable returning bool is a run condition.
//
// Ticks: the world's tick rises before the run (the run's `this_run`) and again after
// its commands are applied; so the system's own writes and commands carry its own
// tick, which it never sees as new, while everything done after it is new to its next
// run.

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "app_framework/app/system_param.hpp"

namespace app_framework::app {

namespace function_system {

template <class F>
struct Signature : Signature<decltype(&F::operator())> {};
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (*)(A...)> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...)> : Signature<R (*)(A...)> {};

/// Logs once per system that a run was skipped.
void warn_skipped(const std::string& system, const char* reason);

/// The bookkeeping around every run, shared by both kinds of system.
class RunFrame {
public:
  explicit RunFrame(std::string name) { meta_.name = std::move(name); }
  const std::string& name() const { return meta_.name; }

protected:
  void begin(ecs::World& world) {
    world.increment_change_tick();
    meta_.this_run = world.change_tick();
  }
  void end(ecs::World& world) {
    meta_.last_run = meta_.this_run;
    world.increment_change_tick();
  }
  std::optional<bool> skip(const char* reason) {
    if (!warned_) warn_skipped(meta_.name, reason);
    warned_ = true;
    return std::nullopt;
  }

  SystemMeta meta_;

private:
  bool warned_ = false;
};

template <class F, class Ret, class... Params>
class ParamSystem final : public System, RunFrame {
public:
  ParamSystem(std::string name, F f) : RunFrame(std::move(name)), f_(std::move(f)) {}

  const std::string& name() const override { return RunFrame::name(); }
  void initialize(ecs::World& world) override {
    if (!states_) states_.emplace(ParamTrait<Params>::init(world)...);
  }
  std::optional<bool> run(ecs::World& world) override {
    initialize(world);
    begin(world);
    const char* reason = nullptr;
    ((reason = reason ? reason : ParamTrait<Params>::missing(world)), ...);
    if (reason) return skip(reason);
    bool output = true;
    std::apply(
        [&](auto&... states) {
          if constexpr (std::is_same_v<Ret, bool>) output = f_(ParamTrait<Params>::get(world, states, meta_)...);
          else f_(ParamTrait<Params>::get(world, states, meta_)...);
          (ParamTrait<Params>::apply(world, states), ...);
        },
        *states_);
    end(world);
    return output;
  }

private:
  F f_;
  std::optional<std::tuple<typename ParamTrait<Params>::State...>> states_;
};

template <class F>
class ExclusiveSystem final : public System, RunFrame {
public:
  ExclusiveSystem(std::string name, F f) : RunFrame(std::move(name)), f_(std::move(f)) {}
  const std::string& name() const override { return RunFrame::name(); }
  void initialize(ecs::World&) override {}
  std::optional<bool> run(ecs::World& world) override {
    begin(world);
    f_(world);
    end(world);
    return true;
  }

private:
  F f_;
};

template <class F, class Ret, class Args>
struct Maker;
template <class F, class Ret>
struct Maker<F, Ret, std::tuple<ecs::World&>> {
  static_assert(std::is_void_v<Ret>, "an exclusive system returns nothing");
  static std::unique_ptr<System> make(std::string name, F f) {
    return std::make_unique<ExclusiveSystem<F>>(std::move(name), std::move(f));
  }
};
template <class F, class Ret, class... Args>
struct Maker<F, Ret, std::tuple<Args...>> {
  static_assert(std::is_void_v<Ret> || std::is_same_v<Ret, bool>, "a system returns nothing, a condition bool");
  static std::unique_ptr<System> make(std::string name, F f) {
    return std::make_unique<ParamSystem<F, Ret, std::remove_cvref_t<Args>...>>(std::move(name), std::move(f));
  }
};

}  // namespace function_system

/// The system `name` running `f`.
template <class F>
std::unique_ptr<System> make_system(std::string name, F f) {
  using Sig = function_system::Signature<std::decay_t<F>>;
  return function_system::Maker<std::decay_t<F>, typename Sig::Ret, typename Sig::Args>::make(std::move(name),
                                                                                              std::move(f));
}

}  // namespace app_framework::app
