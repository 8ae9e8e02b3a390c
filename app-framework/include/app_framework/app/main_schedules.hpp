#pragma once

// The main schedules and the order they run in: the startup ones once, before the
// first frame, then the frame ones every update. Custom schedules join the order
// next to an anchor that must already be in it.

#include <string>
#include <string_view>
#include <vector>

namespace app_framework::app {

inline constexpr std::string_view PreStartup = "PreStartup";
inline constexpr std::string_view Startup = "Startup";
inline constexpr std::string_view PostStartup = "PostStartup";
inline constexpr std::string_view First = "First";
inline constexpr std::string_view PreUpdate = "PreUpdate";
inline constexpr std::string_view Update = "Update";
inline constexpr std::string_view PostUpdate = "PostUpdate";
inline constexpr std::string_view Last = "Last";

class MainScheduleOrder {
public:
  std::vector<std::string> startup{std::string(PreStartup), std::string(Startup), std::string(PostStartup)};
  std::vector<std::string> frame{std::string(First),      std::string(PreUpdate), std::string(Update),
                                 std::string(PostUpdate), std::string(Last)};

  /// Puts `label` right after `anchor` in the frame order; faults with
  /// "Expected <anchor> to exist" when the anchor is not there.
  void insert_after(std::string_view anchor, std::string label);
  void insert_before(std::string_view anchor, std::string label);
  /// The same within the startup order.
  void insert_startup_after(std::string_view anchor, std::string label);
  void insert_startup_before(std::string_view anchor, std::string label);
};

}  // namespace app_framework::app
