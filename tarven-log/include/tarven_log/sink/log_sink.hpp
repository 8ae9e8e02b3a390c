#pragma once

#include "tarven_log/sink/log_record.hpp"

namespace tarven_log::sink {

/// Receiver of every recorded event as a `LogRecord`. Called from any logging thread,
/// possibly several at once. An exception escaping `on_record` is swallowed.
class LogSink {
public:
  virtual ~LogSink() = default;
  virtual void on_record(const LogRecord& record) = 0;
};

}  // namespace tarven_log::sink
