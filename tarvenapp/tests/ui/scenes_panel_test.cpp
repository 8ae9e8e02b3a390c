// The scenes panel: view distances typed into their sliders and the visibility ranges
// that follow, the geometry-group toggles and the camera layers, the screen-space
// effect sections, the ambient colour in sRGB bytes, and the keyframe row loading a
// keyframe into every world.

#include "tarvenapp/ui/scenes/scenes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/pbr/lights.hpp"
#include "render_toolkit/render_layers_utils/render_layers_utils.hpp"
#include "render_toolkit/scene/scene_meta.hpp"
#include "render_toolkit/simple_env/simple_env.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "render_toolkit/visual/visual_config.hpp"
#include "support/item_finder.hpp"
#include "support/panel_app.hpp"
#include "support/panel_models.hpp"
#include "support/sim_state.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvenapp/keyframe/load_keyframe.hpp"
#include "tarvenapp/ui/scenes/ambient_color.hpp"
#include "tarvenapp/ui/scenes/keyframes.hpp"
#include "tarvenapp/ui/scenes/view_distances.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"

namespace tarvenapp::ui::scenes {
namespace {

namespace af = app_framework;
using af::input::ButtonState;
using af::input::KeyCode;
using af::mesh::VisibilityRange;
using render_toolkit::visual::VisualConfig;
using velkora_editor::editor::PlayState;
using Margin = std::pair<float, float>;

/// Columns from the panel's left edge: inside a left-aligned widget, and inside the combo
/// box after the "Load key" button.
constexpr float kLeftColumn = 10.0f;

// Drives the scenes panel with simulated mouse and keyboard input, then compares the drawn text
// with the resources and components the panel edits. Each test hands over a configure function
// that inserts resources and spawns entities; the panel has been drawn by the time the constructor
// returns, so settings adjusted by drawing can be read at once. Clicks aim at positions searched
// for in the drawn panel, so a widget has to be visible before it can be used. The input helpers
// run the frames that consume their messages, which makes their order matter.
struct ScenesApp : tarvenapp_test::PanelApp {
  explicit ScenesApp(const std::function<void(af::app::App&)>& configure, tarvensim::TarvenSim sim = {})
      : PanelApp(std::move(sim), tarvenapp_test::editor(PlayState::Editor, false), std::make_shared<Scenes>(),
                 [&](af::app::App& app) {
                   // Drawing faults without this resource, so an empty one goes in first;
                   // configure runs afterwards and can replace it with a filled one.
                   app.insert_resource(KeyframeConfig{});
                   configure(app);
                 }) {}

  af::ecs::World& world() { return app.world(); }
  VisualConfig& visual() { return world().resource<VisualConfig>(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) app.update();
  }
  ImVec2 item(const char* label, float x = kLeftColumn) {
    const std::optional<ImVec2> at = tarvenapp_test::find_item(*this, label, x);
    EXPECT_TRUE(at.has_value()) << label << " is drawn";
    // A missing label has already been recorded as a failure; the origin merely lets the test go
    // on without reading an empty optional.
    return at.value_or(ImVec2(0, 0));
  }
  /// Control + click turns the slider `id` into a text field; `text` replaces its value
  /// and Enter ends the edit.
  void type_into_slider(const char* id, const std::string& text) {
    const ImVec2 at = item(id);
    // Control goes down in a frame of its own, so it is already held when the click arrives.
    key(KeyCode::ControlLeft, ButtonState::Pressed);
    click(at);
    // ImGui drops characters typed while Control is held, so the key has to be up before the text
    // is sent.
    key(KeyCode::ControlLeft, ButtonState::Released);
    // The whole string travels in one message and gets its own frame, so the field holds it before
    // Enter arrives.
    world().resource<af::ecs::Messages<af::input::ReceivedCharacter>>().write({window, text});
    app.update();
    key(KeyCode::Enter, ButtonState::Pressed);
    key(KeyCode::Enter, ButtonState::Released);
  }
  /// A click on entry `i` of the open combo box's list.
  void click_entry(int i) {
    app.update();  // the list is placed in the frame after it opens
    const ImGuiWindow* list = velkora_editor_testing::find_window(*this, "##Combo_", true);
    // A failed assertion leaves this helper only; the calling test carries on with its next
    // statement.
    ASSERT_NE(list, nullptr) << "the list is open";
    const float pitch = ImGui::GetTextLineHeightWithSpacing();
    // Entries lie one line pitch apart, and the extra half line aims at the middle of the text:
    // entry 3 is three pitches and half a line below the list's start.
    click(ImVec2(list->Pos.x + 10, list->DC.CursorStartPos.y + i * pitch + ImGui::GetTextLineHeight() / 2));
  }

 private:
  // Runs a frame per key event, so a press and its release are never seen in the same frame.
  void key(KeyCode code, ButtonState state) {
    world().resource<af::ecs::Messages<af::input::KeyboardInput>>().write({code, std::monostate{}, state, window});
    app.update();
  }
};

/// Counts the frames in which a component T changed on some entity.
template <class T>
std::shared_ptr<int> count_frames_changing(af::app::App& app) {
  // Owned jointly by the caller and the system's lambda, so a test can read or zero the count
  // after this function has returned.
  auto frames = std::make_shared<int>(0);
  app.add_systems(af::app::Last, af::app::system("count_changes", [frames](af::ecs::Query<af::ecs::Entity, af::ecs::Changed<T>> q) {
                    // Two entities changing in the same frame still add just one.
                    if (q.count() > 0) ++*frames;
                  }));
  return frames;
}

TEST(ScenesPanel, AViewDistanceFadesOverOneUnitAndAnEditSetsEveryVisibilityRange) {
  struct Case {
    const char* name;
    std::optional<Margin> start_view;
    const char* slider;
    const char* typed;
    Margin start_margin;
    Margin end_margin;
  };
  // A typed distance d is stored as the margin from d - 1 to d, with the lower end held at 0: 10
  // gives {9, 10}, while 0.5 gives {0, 0.5} instead of starting at -0.5. Without a start view the
  // meshes get no_start_view_margin. In the last case the end view is not typed, yet it is
  // expected as {49, 50}.
  const Case cases[] = {
      {"End View 10 without a start view", std::nullopt, "##end_view", "10", no_start_view_margin, {9.0f, 10.0f}},
      {"End View 5", std::nullopt, "##end_view", "5", no_start_view_margin, {4.0f, 5.0f}},
      {"Start View 0.5", Margin{1.0f, 2.0f}, "##start_view", "0.5", {0.0f, 0.5f}, {49.0f, 50.0f}},
  };
  for (const Case& c : cases) {
    std::vector<af::ecs::Entity> meshes;
    ScenesApp app([&](af::app::App& a) {
      VisualConfig config;
      config.start_view = c.start_view;
      a.insert_resource(config);
      for (int i = 0; i < 2; ++i) meshes.push_back(a.world().spawn(VisibilityRange{}));
    });
    // The panel has been drawn by now, so this shows that drawing alone does not write to the
    // meshes.
    for (const af::ecs::Entity mesh : meshes)
      EXPECT_EQ(app.world().get<VisibilityRange>(mesh)->end_margin, VisibilityRange{}.end_margin)
          << c.name << ": untouched before an edit";
    EXPECT_EQ(app.frame().text.find("Start View") != std::string::npos, c.start_view.has_value()) << c.name;
    app.type_into_slider(c.slider, c.typed);
    if (c.start_view) {
      EXPECT_EQ(app.visual().start_view, c.start_margin) << c.name;
    }
    EXPECT_EQ(app.visual().end_view, c.end_margin) << c.name;
    // Both meshes must receive both margins, even though only one slider was edited.
    for (const af::ecs::Entity mesh : meshes) {
      const VisibilityRange& range = *app.world().get<VisibilityRange>(mesh);
      EXPECT_EQ(range.start_margin, c.start_margin) << c.name;
      EXPECT_EQ(range.end_margin, c.end_margin) << c.name;
    }
  }
}

TEST(ScenesPanel, AStartViewIsStoredFadingOverOneUnitInEveryFrameItIsDrawn) {
  ScenesApp app([](af::app::App& a) {
    VisualConfig config;
    config.start_view = Margin{0.1f, 0.5f};
    config.end_view = {20.0f, 30.0f};
    a.insert_resource(config);
  });
  // No input came before this: drawing alone keeps the far value and recomputes the near one. 0.5
  // - 1 is held at 0, and 30 - 1 gives 29, replacing the configured 0.1 and 20.
  EXPECT_EQ(app.visual().start_view, (Margin{0.0f, 0.5f}));
  EXPECT_EQ(app.visual().end_view, (Margin{29.0f, 30.0f}));
  EXPECT_NE(app.frame().text.find("Start View"), std::string::npos) << app.frame().text;
}

TEST(ScenesPanel, GroupTwoOnTheFirstGroupAloneStoresBothAndRewritesTheCameraLayersOnce) {
  std::shared_ptr<int> layer_changes;
  af::ecs::Entity camera;
  ScenesApp app([&](af::app::App& a) {
    VisualConfig config;
    config.group_mask = 0b0001;
    a.insert_resource(config);
    a.world().spawn(render_toolkit::scene::SceneMeta{});
    camera = a.world().spawn(render_toolkit::spawn::camera::SystemCamera{}, af::render::RenderLayers::layer(0));
    layer_changes = count_frames_changing<af::render::RenderLayers>(a);
  });
  // The row is located before the counter is zeroed, so changes made during startup and the search
  // do not count.
  const ImVec2 group_2 = app.item("Group 2");
  *layer_changes = 0;
  app.click(group_2);
  // The extra frames would expose a rewrite repeated in every frame; the count has to stay at one.
  app.frames(5);
  // Group 2 is bit 2, so the click turns 0b0001 into 0b0101 and keeps group 0 switched on.
  EXPECT_EQ(app.visual().group_mask, 0b0101u);
  EXPECT_EQ(*layer_changes, 1);
  // One world (n = 1) with stride 8: the system camera sees g and n·8 + g for g = 0, 2.
  EXPECT_EQ(*app.world().get<af::render::RenderLayers>(camera), af::render::RenderLayers::from_layers({0, 2, 8, 10}));
}

TEST(ScenesPanel, TheEffectSectionsShowTheirStateAndTouchNoCameraUnedited) {
  struct Case {
    const char* name;
    bool ssao;
    bool ssgi;
    std::uint32_t divisor;
    std::vector<std::string> shown;
  };
  // A divisor of 3 is not among the choices, yet the heading still prints it as 1:3 and None is
  // shown. An effect that is off collapses to a single Off line.
  const Case cases[] = {
      {"both off", false, false, 2, {"SSAO: Off", "SSGI: Off"}},
      {"an unoffered divisor", false, true, 3, {"SSAO: Off", "SSGI Resolution 1:3", "None", "SSR Denoise Offset"}},
      {"a quarter", true, true, 4, {"SSAO Thickness", "SSAO Quality", "Ultra", "SSGI Resolution 1:4", "1:4"}},
  };
  using render_toolkit::ssao::ScreenSpaceAmbientOcclusion;
  using Quality = render_toolkit::ssao::ScreenSpaceAmbientOcclusionQualityLevel;
  for (const Case& c : cases) {
    af::ecs::Entity camera;
    ScenesApp app([&](af::app::App& a) {
      VisualConfig config;
      config.ssao = c.ssao;
      config.ssao_quality = Quality{Quality::Ultra{}};
      config.ssgi_active = c.ssgi;
      config.ssgi.resolution_scale = c.divisor;
      a.insert_resource(config);
      ScreenSpaceAmbientOcclusion ssao;
      // The camera deliberately disagrees with the configuration, Low against Ultra, so a write
      // made by mere drawing would show up in the last check.
      ssao.quality_level = Quality{Quality::Low{}};
      camera = a.world().spawn(ssao);
    });
    app.frames(3);
    for (const std::string& text : c.shown)
      EXPECT_NE(app.frame().text.find(text), std::string::npos) << c.name << ": " << text << "\n" << app.frame().text;
    // With the effect off, its quality row must be absent as well, not just accompanied by the Off
    // line.
    if (!c.ssao) {
      EXPECT_EQ(app.frame().text.find("SSAO Quality"), std::string::npos) << c.name;
    }
    EXPECT_EQ(app.world().get<ScreenSpaceAmbientOcclusion>(camera)->quality_level, Quality{Quality::Low{}}) << c.name;
  }
}

TEST(ScenesPanel, AChosenQualityReachesEveryCameraWithTheThickness) {
  using render_toolkit::ssao::ScreenSpaceAmbientOcclusion;
  using Quality = render_toolkit::ssao::ScreenSpaceAmbientOcclusionQualityLevel;
  std::vector<af::ecs::Entity> cameras;
  ScenesApp app([&](af::app::App& a) {
    VisualConfig config;
    config.ssao = true;
    config.ssao_thickness = 0.5f;
    a.insert_resource(config);
    for (int i = 0; i < 2; ++i) cameras.push_back(a.world().spawn(ScreenSpaceAmbientOcclusion{}));
  });
  // The first click only opens the list; the choice is made by the second click, on its first
  // entry, which is Low.
  app.click(app.item("##ssao_quality"));
  app.click_entry(0);
  EXPECT_EQ(app.visual().ssao_quality, Quality{Quality::Low{}});
  for (const af::ecs::Entity camera : cameras) {
    const ScreenSpaceAmbientOcclusion& ssao = *app.world().get<ScreenSpaceAmbientOcclusion>(camera);
    EXPECT_EQ(ssao.quality_level, Quality{Quality::Low{}});
    // Only the quality was clicked, but the edit also carries the configured thickness to the
    // cameras.
    EXPECT_EQ(ssao.constant_object_thickness, 0.5f);
  }
}

TEST(ScenesPanel, AChosenResolutionGivesEveryCameraAllEightIlluminationSettingsAndKeepsItsSizes) {
  using render_toolkit::ssgi::ScreenSpaceGlobalIllumination;
  af::ecs::Entity camera;
  ScenesApp app([&](af::app::App& a) {
    VisualConfig config;
    config.ssgi_active = true;
    // These two values are set in the configuration alone and are not touched by the click, so
    // they can reach the camera only if the edit copies more than the resolution.
    config.ssgi.num_ray = 5;
    config.ssgi.r_num_step = 100;
    a.insert_resource(config);
    ScreenSpaceGlobalIllumination gi;
    // The target holds width, height and their reciprocals. It is no panel setting, so an edit
    // that replaced the whole component would lose it.
    gi.target = {640, 480, 1.0f / 640, 1.0f / 480};
    camera = a.world().spawn(gi);
  });
  app.click(app.item("##ssgi_resolution"));
  // Entry 3 is the fourth in the list and stands for a divisor of 8.
  app.click_entry(3);
  const ScreenSpaceGlobalIllumination& gi = *app.world().get<ScreenSpaceGlobalIllumination>(camera);
  EXPECT_EQ(app.visual().ssgi.resolution_scale, 8u);
  EXPECT_EQ(gi.resolution_scale, 8u);
  EXPECT_EQ(gi.num_ray, 5u);
  EXPECT_EQ(gi.r_num_step, 100u);
  EXPECT_EQ(gi.target, (std::array<float, 4>{640, 480, 1.0f / 640, 1.0f / 480})) << "the render world's";
  // Another frame lets the heading be drawn again from the newly stored divisor.
  app.frames(1);
  EXPECT_NE(app.frame().text.find("SSGI Resolution 1:8"), std::string::npos) << app.frame().text;
}

TEST(ScenesPanel, TheAmbientColourIsShownAsSrgbBytesAndReadBackWithAlphaOne) {
  // 0.0423 linear is 1.055 · 0.0423^(1/2.4) − 0.055 = 0.2274 in sRGB: 0.2274 · 255 = 57.99.
  EXPECT_EQ(srgb_bytes({0.0423f, 0.0f, 1.0f, 0.3f}), (SrgbBytes{58, 0, 255}));
  // Out-of-range channels are clamped: -1 becomes 0 and 2 becomes 255. NaN needs a result of its
  // own, here 0, because converting it to an integer is undefined in C++.
  EXPECT_EQ(srgb_bytes({-1.0f, 2.0f, std::nanf(""), 1.0f}), (SrgbBytes{0, 255, 0}));
  const af::render::LinearRgba back = linear_of_srgb_bytes({58, 0, 255});
  // 58 / 255 = 0.227451 → ((0.227451 + 0.055) / 1.055)^2.4 = 0.267726^2.4 = 0.042311.
  EXPECT_NEAR(back.r, 0.042311f, 2e-6f);
  EXPECT_EQ(back.g, 0.0f);
  EXPECT_NEAR(back.b, 1.0f, 1e-6f);
  // The three bytes carry no alpha, so the 0.3 given above is lost and the way back fills in 1.
  EXPECT_EQ(back.a, 1.0f);
}

TEST(ScenesPanel, APickedAmbientColourIsStoredInBytesAndRebuildsTheEnvironmentButTheIntensityDoesNot) {
  using render_toolkit::simple_env::SimpleEnvConfig;
  using render_toolkit::simple_env::SimpleEnvModified;
  std::vector<af::ecs::Entity> maps;
  ScenesApp app([&](af::app::App& a) {
    // The alpha of 0.5 and the equal grey channels are starting values that a picked colour must
    // visibly change.
    a.insert_resource(SimpleEnvConfig{{0.0423f, 0.0423f, 0.0423f, 0.5f}, 2000.0f, true});
    a.insert_resource(SimpleEnvModified{});
    for (int i = 0; i < 2; ++i) maps.push_back(a.world().spawn(af::pbr::EnvironmentMapLight{}));
  });
  // Reads the flag anew at each call, so the same check serves before and after an edit.
  const auto modified = [&] { return app.world().resource<SimpleEnvModified>().flag.load(); };
  app.frames(2);
  EXPECT_FALSE(modified()) << "drawing alone asks for nothing";

  app.type_into_slider("##env_map_intensity", "300");
  EXPECT_FALSE(modified()) << "the intensity rebuilds nothing";
  EXPECT_EQ(app.world().resource<SimpleEnvConfig>().intensity, 300.0f);
  // The intensity is written straight to the light of both maps, which is why it can do without a
  // rebuild.
  for (const af::ecs::Entity map : maps) EXPECT_EQ(app.world().get<af::pbr::EnvironmentMapLight>(map)->intensity, 300.0f);

  // The colour button follows "Ambient" on the first line; its picker opens below it with
  // the saturation-value square at its top left.
  app.click(app.row_point(0, app.bar_left("Ambient") + 4));
  app.frames(1);  // placed in the frame after it opens
  const ImGuiWindow* picker = velkora_editor_testing::find_window(app, "##Popup_", true);
  ASSERT_NE(picker, nullptr) << "the picker is open";
  // A point 60 right and 20 down lies inside the square and picks a colour other than the starting
  // grey.
  app.click(ImVec2(picker->DC.CursorStartPos.x + 60, picker->DC.CursorStartPos.y + 20));
  EXPECT_TRUE(modified());
  const af::render::LinearRgba color = app.world().resource<SimpleEnvConfig>().color;
  EXPECT_NE(color, (af::render::LinearRgba{0.0423f, 0.0423f, 0.0423f, 0.5f}));
  EXPECT_EQ(color.a, 1.0f);
  // The stored colour is linear, so it is converted back to sRGB first. Each channel times 255
  // must then be nearly an integer, which holds only if the pick was rounded to bytes before being
  // stored.
  const std::array<float, 4> srgb = color.to_srgba();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(srgb[i] * 255, std::round(srgb[i] * 255), 1e-3) << "a whole byte, channel " << i;
}

TEST(ScenesPanel, WithoutTheSimpleEnvironmentTheGlobalAmbientIsLinearWithAlphaOneAndTheMapSliderIsCaptioned) {
  struct Case {
    const char* name;
    bool simple_env;
  };
  for (const Case& c : {Case{"global ambient", false}, Case{"simple environment", true}}) {
    ScenesApp app([&](af::app::App& a) {
      // The last field switches the simple environment on or off and so decides which ambient
      // colour the panel edits.
      a.insert_resource(render_toolkit::simple_env::SimpleEnvConfig{{0.1f, 0.1f, 0.1f, 1.0f}, 2000.0f, c.simple_env});
      // The alpha of 0.5 serves as a marker: it turns into 1 if the panel writes this colour, and
      // stays if the simple environment is in use.
      a.insert_resource(af::pbr::AmbientLight{{0.2f, 0.4f, 0.6f, 0.5f}, 80.0f, true});
      a.world().spawn(af::pbr::EnvironmentMapLight{});
    });
    EXPECT_EQ(app.frame().text.find("Env Map Intensity") != std::string::npos, !c.simple_env)
        << c.name << "\n" << app.frame().text;
    const af::pbr::AmbientLight& ambient = app.world().resource<af::pbr::AmbientLight>();
    const float alpha = c.simple_env ? 0.5f : 1.0f;
    // Exact equality on the three channels rules out a trip through sRGB bytes, which would round
    // 0.2, 0.4 and 0.6.
    EXPECT_EQ(ambient.color, (af::render::LinearRgba{0.2f, 0.4f, 0.6f, alpha})) << c.name << ": linear, unconverted";
  }
}

/// A cart on a rail along x without gravity, with two unnamed keyframes.
constexpr const char* kCartMjcf = R"(<mujoco>
  <option gravity="0 0 0"/>
  <worldbody>
    <body name="cart">
      <joint name="rail" type="slide" axis="1 0 0"/>
      <geom type="box" size="0.1 0.1 0.1"/>
    </body>
  </worldbody>
  <keyframe>
    <key qpos="-0.5"/>
    <key qpos="0.75"/>
  </keyframe>
</mujoco>)";

TEST(ScenesPanel, LoadKeyLoadsTheChosenUnnamedKeyframeIntoEveryWorld) {
  ScenesApp app(
      [](af::app::App& a) {
        // The second keyframe starts out selected, so choosing the first one later is a real
        // change.
        a.insert_resource(KeyframeConfig{{"0", "1"}, 1});
        // The test registers the load observer itself, since the app's constructor adds only the
        // keyframe configuration.
        keyframe::add_load_keyframe_observer(a.world());
      },
      tarvenapp_test::sim_of(tarvenapp_test::mjcf_model(kCartMjcf), 3));
  // Collects the cart's offset along the rail, one value per world, read from the simulation state
  // at the time of the call.
  const auto positions = [&] {
    std::vector<float> out;
    for (const tarvensim::SceneInstance& instance : app.sim().instances.instances)
      out.push_back(instance.state.get<tarvensim_core::data::kinematics::DofKinematics>().dof_pos.at(0));
    return out;
  };
  EXPECT_NE(app.frame().text.find("[ Load key ] { 1 }"), std::string::npos) << app.frame().text;
  const ImVec2 load = app.item("Load key");
  // The text size and style queries below work on ImGui's current context, so this app's context
  // has to be made current first.
  velkora_editor_testing::current_gui(app);
  // The button is as wide as its text plus the frame padding on both sides. Adding the item
  // spacing reaches the combo box, and the left column offset moves the point inside it.
  const float combo_x = ImGui::CalcTextSize("Load key").x + 2 * ImGui::GetStyle().FramePadding.x +
                        ImGui::GetStyle().ItemSpacing.x + kLeftColumn;
  app.click(ImVec2(app.frame().origin.x + combo_x, load.y));
  EXPECT_NE(app.frame().text.find("0\n1"), std::string::npos) << "the list names the indices\n" << app.frame().text;
  app.click_entry(0);
  EXPECT_EQ(app.world().resource<KeyframeConfig>().selected, 0u);
  EXPECT_EQ(positions(), (std::vector<float>{0.0f, 0.0f, 0.0f})) << "nothing loaded by the choice";
  // The three carts move to -0.5, the first keyframe's position; the selection held at the start
  // would have put them at 0.75.
  app.click(load);
  EXPECT_EQ(positions(), (std::vector<float>{-0.5f, -0.5f, -0.5f}));
}

TEST(ScenesPanel, WithoutKeyframesTheRowIsHiddenAndWithoutTheConfigDrawingFaults) {
  ScenesApp app([](af::app::App&) {});
  EXPECT_EQ(app.frame().text.find("Load key"), std::string::npos) << app.frame().text;
  // Removed only after construction, because the constructor draws the panel and would already
  // have raised the fault.
  app.world().remove_resource<KeyframeConfig>();
  try {
    // The fault has to pass out of the update to the handler below; a normal return counts as a
    // failure.
    app.app.update();
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "keyframe config system params should be valid");
  }
}

}  // namespace
}  // namespace tarvenapp::ui::scenes
