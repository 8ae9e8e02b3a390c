#pragma once

// The client's captures: requests recorded since the last sync (sent with the next frame
// by CaptureSyncSystem), the table of tasks by request id, and the drop channel on
// which released tasks return their ids.
//
//   CaptureTask task = captures.req_capture(SceneCamera{0, 1});
//   ... app.sync_inner(...) sends the request; later frames bring the reply ...
//   if (auto* result = std::get_if<CaptureResult>(&captures.try_take(task))) ...

#include <chrono>
#include <expected>
#include <utility>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "tarven_render/capture/capture_req.hpp"
#include "tarven_render/capture/capture_task.hpp"
#include "tarven_utils/channel/channel.hpp"
#include "tarven_utils/channel/channel_errors.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::capture {

/// How long `sync(true)` waits for all replies together.
inline constexpr std::chrono::milliseconds kCaptureWait{30000};

inline constexpr const char* kSysCameraIndex = "System camera capture only supports camera_index 0";
inline constexpr const char* kDuplicateRequest = "Duplicate capture request for the same camera in the same frame";

/// The reply has not come yet.
struct NotReady {
  bool operator==(const NotReady&) const = default;
};
/// Nothing will ever come: taken already, released, or the service dropped the request.
struct TaskClosed {
  bool operator==(const TaskClosed&) const = default;
};
using TakeOutcome = std::variant<NotReady, TaskClosed, CaptureResult>;

enum class TaskStatus { Pending, Done, Closed };
/// "pending", "done" or "closed".
const char* status_name(TaskStatus status);

class Captures {
public:
  Captures();

  /// Records a request of `target` for the next sync. Never fails: a system camera other
  /// than 0, or a target already requested since the last sync, gives a task that is
  /// done at once with the error. Every request, rejected ones too, takes the next id
  /// (starting at 0, wrapping).
  CaptureTask req_capture(CaptureTarget target);

  /// The result, which leaves the table; not ready; or closed.
  TakeOutcome try_take(const CaptureTask& task);

  /// Done when the result is there (taken or not yet), closed when none can come,
  /// else pending. Changes nothing.
  TaskStatus status(RequestId id) const;

  /// The requests recorded since the last flush, in request order.
  std::vector<CaptureReq> take_reqs() { return std::exchange(reqs_, {}); }

  /// After a frame was sent: forgets the duplicate check and the released tasks; with
  /// `wait`, waits for the reply of every pending task, all of them within `limit`.
  /// A reply channel closed without a reply fails with Disconnected at once (that task
  /// closed, later ones not waited for); a reply still missing at the limit fails with
  /// Empty and that task stays pending, so a later reply can still be taken.
  std::expected<void, tarven_utils::channel::TryRecvError> sync(bool wait, std::chrono::milliseconds limit = kCaptureWait);

private:
  struct Pending {
    tarven_utils::channel::OneshotReceiver<CaptureResult> reply;
  };
  struct Done {
    CaptureResult result;
  };
  struct Closed {};
  using TaskState = std::variant<Pending, Done, Closed>;

  explicit Captures(std::pair<tarven_utils::channel::Sender<RequestId>, tarven_utils::channel::Receiver<RequestId>> drops);
  void forget_released();

  tarven_utils::channel::Sender<RequestId> drop_sender_;
  std::vector<CaptureReq> reqs_;
  std::unordered_set<CaptureTarget, CaptureTargetHash> requested_;
  std::unordered_map<RequestId, TaskState> tasks_;
  tarven_utils::channel::Receiver<RequestId> drop_receiver_;
  RequestId next_id_ = 0;
};

}  // namespace tarven_render::capture

TARVEN_TYPE_NAME(tarven_render::capture::Captures, "tarven_render::capture::Captures");
