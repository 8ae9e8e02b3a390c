#include "app_framework/app/main_schedules.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace app_framework::app {

namespace {

void insert_next_to(std::vector<std::string>& order, std::string_view anchor, std::string label, std::size_t offset) {
  auto at = std::ranges::find(order, anchor);
  if (at == order.end()) tarven_utils::fault(fmt::format("Expected {} to exist", anchor));
  order.insert(at + static_cast<std::ptrdiff_t>(offset), std::move(label));
}

}  // namespace

void MainScheduleOrder::insert_after(std::string_view anchor, std::string label) {
  insert_next_to(frame, anchor, std::move(label), 1);
}
void MainScheduleOrder::insert_before(std::string_view anchor, std::string label) {
  insert_next_to(frame, anchor, std::move(label), 0);
}
void MainScheduleOrder::insert_startup_after(std::string_view anchor, std::string label) {
  insert_next_to(startup, anchor, std::move(label), 1);
}
void MainScheduleOrder::insert_startup_before(std::string_view anchor, std::string label) {
  insert_next_to(startup, anchor, std::move(label), 0);
}

}  // namespace app_framework::app
