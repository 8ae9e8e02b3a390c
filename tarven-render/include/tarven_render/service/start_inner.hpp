#pragma once

// The render service's entry: the application shell run with the render delegate on
// the calling thread until the application ends.

#include "tarven_render/client/service_channels.hpp"
#include "tarven_render/options/app_options.hpp"

namespace tarven_render::service {

/// Runs the service application with the settings `options` ask for; returns when it
/// has ended (window closed, `Exit` handled, or a headless service's client gone). Its
/// channel ends go with it, so the client's next send fails.
void start_inner(client::ServiceChannels channels, options::AppOptions options);

}  // namespace tarven_render::service
