/*
 * Declares the batch renderer's systems: those taking `main` gather the marked entities and keep
 * the batch up to date, those taking `render` bring its outputs over, pack them into linear
 * buffers and write depth captures. They hand data to one another through world resources rather
 * than calls, so the schedule order carries the data flow. Within a frame the outputs have to be
 * extracted before the bind groups are prepared, and those before the dispatch.
 */
#pragma once

// The batch renderer's systems and observers (plugin.hpp).

#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/observers.hpp"
#include "batch_render/types.hpp"

namespace batch_render {

void on_batch_entity_added(
    app_framework::app::ResMut<BatchWorldInfo> info,
    app_framework::ecs::Query<std::tuple<app_framework::ecs::Entity, BatchableMesh>, app_framework::ecs::Added<BatchableMesh>> meshes,
    app_framework::ecs::Query<std::tuple<app_framework::ecs::Entity, BatchableCamera>, app_framework::ecs::Added<BatchableCamera>>
        cameras);
void build_batch_world(app_framework::ecs::World& main);
void sync_transforms(app_framework::ecs::World& main);
void remove_one_world(const app_framework::ecs::Trigger<RemoveOneWorldEvent>& trigger, app_framework::ecs::Commands& commands);
void shut_down_batch_render(const app_framework::ecs::Trigger<ShutDownBatchRenderEvent>& trigger,
                            app_framework::ecs::Commands& commands);

void export_images(const app_framework::ecs::Trigger<CaptureImagesEvent>& trigger, app_framework::ecs::Commands& commands);
void extract_depth_captures(app_framework::ecs::World& render);
void capture_depth_images(app_framework::ecs::World& render);

void extract_batch_render_outputs(app_framework::ecs::World& render);
void export_buffer_to_main_world(app_framework::ecs::World& render);
void init_linearization_pipeline(app_framework::ecs::World& render);
void prepare_io_bind_group(app_framework::ecs::World& render);
void prepare_read_back_io_bind_group(app_framework::ecs::World& render);
void prepare_para_bind_group(app_framework::ecs::World& render);
// Needs parameter groups and targets of one generation; without them it returns and dispatches
// nothing.
void linearization_compute(app_framework::ecs::World& render);
void hold_settled_batch_views(app_framework::ecs::World& render);

/// The batch cameras have filled every image of `image` whole at least once.
bool drawn_whole(app_framework::ecs::World& render, const BatchRenderImage& image);

}  // namespace batch_render
