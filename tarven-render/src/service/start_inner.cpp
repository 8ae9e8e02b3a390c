/*
 * Runs the render service on the calling thread and returns when the application's run() does.
 */
#include "tarven_render/service/start_inner.hpp"

#include <memory>

#include "tarven_render/service/render_delegate.hpp"
#include "tarven_render/service/service_settings.hpp"
#include "tarvenapp/app/tarven_app.hpp"

namespace tarven_render::service {

void start_inner(client::ServiceChannels channels, options::AppOptions options) {
  // The options are only read here, so the delegate can still take its flags from them below.
  tarvenapp::app::AppSettings settings = service_settings(options);
  auto delegate = std::make_unique<RenderDelegate>(std::move(channels), options.headless, options.render_diagnostics);
  tarvenapp::app::TarvenApp(std::move(settings), std::move(delegate)).run();
}

}  // namespace tarven_render::service
