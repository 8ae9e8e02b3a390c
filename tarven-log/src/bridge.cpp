#include "bridge.hpp"

#include <memory>
#include <string>
#include <typeinfo>

#include <spdlog/sinks/ansicolor_sink.h>
#include <spdlog/sinks/sink.h>
#include <spdlog/spdlog.h>

#include "spdlog_level.hpp"
#include "tarven_log/subscriber.hpp"

namespace tarven_log {

namespace {

/// Forwards spdlog records to the facade's default subscriber. Records are structured
/// by the facade's layers, so spdlog's formatting has no use here. There is no lock:
/// the subscriber is safe to call from any thread, and a sink of ours that logs
/// through spdlog re-enters this sink.
class BridgeSink final : public spdlog::sinks::sink {
public:
  void log(const spdlog::details::log_msg& msg) override {
    const auto level = from_spdlog(msg.level);
    Subscriber* subscriber = global_default();
    if (!level || subscriber == nullptr) return;
    const bool has_source = !msg.source.empty() && msg.source.filename != nullptr;
    const Metadata metadata{
        .name = "log event",
        .target = std::string_view(msg.logger_name.data(), msg.logger_name.size()),
        .level = *level,
        .module_path = std::nullopt,
        .file = has_source ? std::optional<std::string_view>(msg.source.filename) : std::nullopt,
        .line = has_source ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(msg.source.line)) : std::nullopt,
    };
    if (!subscriber->enabled(metadata)) return;
    std::vector<Field> fields;
    fields.push_back(Field{"message", std::string(msg.payload.data(), msg.payload.size())});
    subscriber->event(Event(metadata, std::move(fields)));
  }
  void flush() override {}
  void set_pattern(const std::string&) override {}
  void set_formatter(std::unique_ptr<spdlog::formatter>) override {}
};

/// spdlog's own default logger: named "" with a single ANSI colour sink on stdout.
bool is_spdlog_initial_logger(const spdlog::logger* logger) {
  if (logger == nullptr || !logger->name().empty() || logger->sinks().size() != 1) return false;
  const spdlog::sinks::sink& only = *logger->sinks().front();
  return typeid(only) == typeid(spdlog::sinks::ansicolor_stdout_sink_mt);
}

}  // namespace

bool install_bridge() {
  if (!is_spdlog_initial_logger(spdlog::default_logger().get())) return false;
  auto logger = std::make_shared<spdlog::logger>("", std::make_shared<BridgeSink>());
  // Every record reaches the bridge; the facade's filter decides.
  logger->set_level(spdlog::level::trace);
  spdlog::set_default_logger(std::move(logger));
  return true;
}

}  // namespace tarven_log
