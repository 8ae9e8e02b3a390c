#pragma once

// The service half of captures. Each request becomes a framework screenshot of its
// camera's render target (scene camera, system camera, batch output image) or a read of
// an export buffer; observers on the spawned entities answer through the request's
// reply channel, usually a frame or more later. Requests that cannot be served are
// answered at once with an error text, never a fault.

#include <unordered_map>
#include <vector>

#include "app_framework/ecs/world.hpp"
#include "tarven_render/capture/capture_req.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::capture {

inline constexpr const char* kInvalidSceneEntity = "invalid scene entity";
inline constexpr const char* kInvalidCameraEntity = "invalid camera entity";
inline constexpr const char* kOneSysCamera = "Only one system camera capture request is allowed per frame";
inline constexpr const char* kNoSysCamera = "System camera is not available or is not unique";
inline constexpr const char* kNoBatchImage = "Res<BatchRenderOutputs> is not available, can not capture batch image";
inline constexpr const char* kNoSyncRequest = "Res<SyncRequest> is not available, can not capture batch buffer";
inline constexpr const char* kNoExportData = "Batch capture is not available because export data is missing";

/// Service resource: the requests whose screenshot or buffer is under way, by id.
struct CaptureReqMap {
  std::unordered_map<RequestId, CaptureReq> reqs;
};

/// Serves `reqs` on the service world, which must hold RenderWorld and CaptureReqMap.
void process_capture(app_framework::ecs::World& world, std::vector<CaptureReq> reqs);

}  // namespace tarven_render::capture

TARVEN_TYPE_NAME(tarven_render::capture::CaptureReqMap, "tarven_render::capture::CaptureReqMap");
