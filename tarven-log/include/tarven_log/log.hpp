#pragma once

// Logging macros of the code base.
//
//   TARVEN_LOG_WARN("tarvensim::loader", "skipped {} meshes", count);
//   TARVEN_LOG_INFO_WITH("tarvensim::loader", ("path", path, "bytes", size), "loaded {}", name);
//
// The target names the emitting module and is also the event's module path; the call
// site is named "event <file>:<line>". The message is formatted with fmt, the named
// values take their debug form (tarven_utils::text::debug); neither is evaluated when
// the event is disabled.

#include <string_view>

#include <fmt/core.h>

#include "tarven_log/dispatch.hpp"
#include "tarven_log/event.hpp"
#include "tarven_log/level.hpp"

#define TARVEN_LOG_STRINGIFY_(x) #x
#define TARVEN_LOG_STRINGIFY(x) TARVEN_LOG_STRINGIFY_(x)
#define TARVEN_LOG_COMMA_PAIRS(...) __VA_OPT__(, ) __VA_ARGS__

/// One event at `level` for `target`; `name_value_pairs` is a parenthesised list of
/// name, value, name, value, ... (possibly `()`), the rest the fmt format and arguments.
#define TARVEN_LOG_EVENT_WITH(level, target, name_value_pairs, ...)                         \
  do {                                                                                      \
    const ::std::string_view tarven_log_target_ = (target);                                 \
    const ::tarven_log::Metadata tarven_log_metadata_{                                      \
        "event " __FILE__ ":" TARVEN_LOG_STRINGIFY(__LINE__), tarven_log_target_, (level),  \
        tarven_log_target_, __FILE__, __LINE__};                                            \
    if (::tarven_log::enabled(tarven_log_metadata_)) {                                      \
      ::tarven_log::dispatch(::tarven_log::Event(                                           \
          tarven_log_metadata_,                                                             \
          ::tarven_log::fields(::fmt::format(__VA_ARGS__)                                   \
                                   TARVEN_LOG_COMMA_PAIRS name_value_pairs)));              \
    }                                                                                       \
  } while (false)

#define TARVEN_LOG_TRACE_WITH(target, pairs, ...) \
  TARVEN_LOG_EVENT_WITH(::tarven_log::Level::Trace, target, pairs, __VA_ARGS__)
#define TARVEN_LOG_DEBUG_WITH(target, pairs, ...) \
  TARVEN_LOG_EVENT_WITH(::tarven_log::Level::Debug, target, pairs, __VA_ARGS__)
#define TARVEN_LOG_INFO_WITH(target, pairs, ...) \
  TARVEN_LOG_EVENT_WITH(::tarven_log::Level::Info, target, pairs, __VA_ARGS__)
#define TARVEN_LOG_WARN_WITH(target, pairs, ...) \
  TARVEN_LOG_EVENT_WITH(::tarven_log::Level::Warn, target, pairs, __VA_ARGS__)
#define TARVEN_LOG_ERROR_WITH(target, pairs, ...) \
  TARVEN_LOG_EVENT_WITH(::tarven_log::Level::Error, target, pairs, __VA_ARGS__)

#define TARVEN_LOG_TRACE(target, ...) TARVEN_LOG_TRACE_WITH(target, (), __VA_ARGS__)
#define TARVEN_LOG_DEBUG(target, ...) TARVEN_LOG_DEBUG_WITH(target, (), __VA_ARGS__)
#define TARVEN_LOG_INFO(target, ...) TARVEN_LOG_INFO_WITH(target, (), __VA_ARGS__)
#define TARVEN_LOG_WARN(target, ...) TARVEN_LOG_WARN_WITH(target, (), __VA_ARGS__)
#define TARVEN_LOG_ERROR(target, ...) TARVEN_LOG_ERROR_WITH(target, (), __VA_ARGS__)
