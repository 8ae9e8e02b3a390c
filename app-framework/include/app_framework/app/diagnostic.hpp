#pragma once

// A measured quantity over recent frames: the last `max_history` values, their mean,
// and an exponential moving average
//   ema ← ema + α · (value − ema),   α = 2 / (max_history + 1)
// that starts at the first value.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace app_framework::app {

class Diagnostic {
public:
  static constexpr std::size_t kDefaultHistory = 120;

  explicit Diagnostic(std::string path, std::size_t max_history = kDefaultHistory)
      : path_(std::move(path)), max_history_(max_history == 0 ? 1 : max_history) {}

  void add_measurement(double value);

  const std::string& path() const { return path_; }
  std::optional<double> value() const;
  std::optional<double> average() const;
  std::optional<double> smoothed() const;
  std::size_t history_len() const { return history_.size(); }
  double smoothing_factor() const { return 2.0 / (static_cast<double>(max_history_) + 1.0); }

private:
  std::string path_;
  std::size_t max_history_;
  std::deque<double> history_;
  double sum_ = 0;
  std::optional<double> ema_;
};

}  // namespace app_framework::app
