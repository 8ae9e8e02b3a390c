#include "app_framework/app/diagnostic.hpp"

namespace app_framework::app {

void Diagnostic::add_measurement(double value) {
  if (history_.size() == max_history_) {
    sum_ -= history_.front();
    history_.pop_front();
  }
  history_.push_back(value);
  sum_ += value;
  ema_ = ema_ ? *ema_ + smoothing_factor() * (value - *ema_) : value;
}

std::optional<double> Diagnostic::value() const {
  if (history_.empty()) return std::nullopt;
  return history_.back();
}

std::optional<double> Diagnostic::average() const {
  if (history_.empty()) return std::nullopt;
  return sum_ / static_cast<double>(history_.size());
}

std::optional<double> Diagnostic::smoothed() const { return ema_; }

}  // namespace app_framework::app
