/*
 * Tests the asset server end to end, from parsing a path to a loaded asset in its store and its
 * removal. The fixture builds an app with small text assets, their loaders and an in-memory source
 * named "fake" that can hold one file back and remembers which paths were asked for. Loads run on
 * another thread and their results are observed by running frames, so tests start a load, run
 * frames until it settles and then check state, content and events. A test that needs the app
 * calls make first; one that gates a file does so before starting the load.
 */
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/asset/asset_server.hpp"
#include "app_framework/image/image_loader.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "tarven_log_testing/log_capture.hpp"

namespace asset_server_test {

/// A text asset; "dep:<path>" loads <path> as its child, "read:<path>" appends <path>'s bytes.
struct Note {
  std::string text;
  app_framework::asset::Handle<Note> child;
};
struct Word {
  std::string text;
};
struct Plain {
  std::string text;
};
// Its prefix shows in the loaded text where the settings came from: a meta file, a transform or
// the defaults.
struct NoteSettings {
  std::string prefix;
};
struct OtherSettings {
  int value = 0;
};
// Declared ahead so that the type names below can be given before the loaders are defined. The
// settings test expects these names word for word in a log message.
struct NoteLoader;
struct WordLoader;
struct PlainLoader;

}  // namespace asset_server_test

TARVEN_TYPE_NAME(asset_server_test::NoteLoader, "asset_server_test::NoteLoader");
TARVEN_TYPE_NAME(asset_server_test::WordLoader, "asset_server_test::WordLoader");
TARVEN_TYPE_NAME(asset_server_test::PlainLoader, "asset_server_test::PlainLoader");

TARVEN_TYPE_NAME(asset_server_test::Note, "asset_server_test::Note");
TARVEN_TYPE_NAME(asset_server_test::Word, "asset_server_test::Word");
TARVEN_TYPE_NAME(asset_server_test::Plain, "asset_server_test::Plain");
TARVEN_TYPE_NAME(asset_server_test::NoteSettings, "asset_server_test::NoteSettings");
TARVEN_TYPE_NAME(asset_server_test::OtherSettings, "asset_server_test::OtherSettings");

namespace asset_server_test {

using namespace app_framework;
using namespace app_framework::asset;
using namespace std::chrono_literals;

std::string text_of(std::span<const std::byte> bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
std::vector<std::byte> bytes_of(std::string_view text) {
  const auto* b = reinterpret_cast<const std::byte*>(text.data());
  return {b, b + text.size()};
}

struct NoteLoader {
  using Asset = Note;
  using Settings = NoteSettings;
  std::vector<std::string> extensions() const { return {"note"}; }
  std::expected<Note, std::string> load(std::span<const std::byte> bytes, const NoteSettings& settings,
                                        LoadContext& context) const {
    // The prefix is put in front before the directives are looked for, so "dep:" and "read:" work
    // only when the settings leave the prefix empty.
    Note note{settings.prefix + text_of(bytes), {}};
    // Only starts the child's load and keeps its handle; the parent can finish while the child is
    // still loading.
    if (note.text.starts_with("dep:")) note.child = context.load<Note>(note.text.substr(4));
    if (note.text.starts_with("read:")) {
      auto more = context.read_asset_bytes(note.text.substr(5));
      // A failed read fails this whole load, with the reader's message as the error.
      if (!more) return std::unexpected(more.error().message());
      // The directive stays in the text: "read:b.note" with the file content "beta" gives
      // "read:b.notebeta".
      note.text += text_of(*more);
    }
    return note;
  }
  // The whole meta file is the prefix, so "meta:" beside a file holding "alpha" gives
  // "meta:alpha".
  std::expected<NoteSettings, std::string> read_meta(std::string_view text) const { return NoteSettings{std::string(text)}; }
};
struct WordLoader {
  using Asset = Word;
  using Settings = OtherSettings;
  // Claims the same extension as NoteLoader, so that the choice between two loaders can be tested.
  std::vector<std::string> extensions() const { return {"note"}; }
  std::expected<Word, std::string> load(std::span<const std::byte> bytes, const OtherSettings&, LoadContext&) const {
    return Word{text_of(bytes)};
  }
};
struct PlainLoader {
  using Asset = Plain;
  using Settings = OtherSettings;
  // With no extension to match, this loader can be found only by its asset type.
  std::vector<std::string> extensions() const { return {}; }
  std::expected<Plain, std::string> load(std::span<const std::byte> bytes, const OtherSettings&, LoadContext&) const {
    return Plain{text_of(bytes)};
  }
};

/// Files in memory that records every path asked for; a gated path is read only once
/// the gate opens.
class FakeSource final : public AssetReader {
public:
  explicit FakeSource(std::map<std::string, std::string> files) : files_(std::move(files)) {}
  std::expected<std::vector<std::byte>, AssetReaderError> read(const std::filesystem::path& path) const override {
    // Recorded before the gate is waited on, so a path counts as asked for while its read is still
    // held back.
    note(path);
    if (path == gated_) gate_.wait();
    // The map isn't changed after construction, so loading threads can search it without the lock.
    const auto found = files_.find(path.generic_string());
    if (found == files_.end())
      return std::unexpected(AssetReaderError{AssetReaderError::Kind::NotFound, "Path not found: " + path.generic_string()});
    return bytes_of(found->second);
  }
  bool exists(const std::filesystem::path& path) const override {
    note(path);
    return files_.contains(path.generic_string());
  }
  // Must be called before a load starts, since loading threads read this path without a lock. Only
  // one path is gated at a time.
  void gate(const std::string& path) { gated_ = path; }
  void open_gate() {
    // A promise can be fulfilled only once and throws the second time. The flag lets a test open
    // the gate and TearDown open it again.
    if (!opened_.exchange(true)) opener_.set_value();
  }
  bool asked_for(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return asked_.contains(path);
  }

private:
  void note(const std::filesystem::path& path) const {
    std::lock_guard lock(mutex_);
    asked_.insert(path.generic_string());
  }
  std::map<std::string, std::string> files_;
  std::filesystem::path gated_;
  std::promise<void> opener_;
  // Must stay declared after the promise, from which it is initialised. It is a shared future so
  // that more than one read can wait on it.
  std::shared_future<void> gate_ = opener_.get_future().share();
  std::atomic<bool> opened_{false};
  // Guards the set of recorded paths, which loading threads write while the test reads it.
  mutable std::mutex mutex_;
  mutable std::set<std::string> asked_;
};

std::filesystem::path images_folder() {
  // Without the variable, the images are looked for relative to the working directory of the test.
  const char* root = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::absolute(std::filesystem::path(root ? root : "../testdata") / "app-framework" / "images");
}

/// An app with the asset and image plug-ins (files from the test images), the test
/// asset types and loaders, and the fake source as the source "fake".
class AssetServerTest : public ::testing::Test {
protected:
  void make(AssetPlugin plugin = {}) {
    // Replaces the path only where it is "assets", so a test that sets its own folder keeps it.
    if (plugin.file_path == "assets") plugin.file_path = images_folder();
    app.add_plugins(plugin).add_plugins(image::ImagePlugin{});
    init_asset<Note>(app);
    init_asset<Word>(app);
    init_asset<Plain>(app);
    register_asset_loader(app, NoteLoader{});
    // The order matters: registered after NoteLoader, this one wins an untyped load of a ".note"
    // file.
    register_asset_loader(app, WordLoader{});
    register_asset_loader(app, PlainLoader{});
    // The server is a resource of the app, so the source can be added only after the plug-ins.
    server().add_source("fake", fake);
  }
  /// A test that stopped early must not leave a load waiting at the gate.
  void TearDown() override { fake->open_gate(); }
  AssetServer& server() { return app.world().resource<AssetServer>(); }
  /// Runs frames until `done` holds; false after 2,000 frames (the loads run on
  /// another thread, so frames wait a millisecond each).
  bool frames_until(const std::function<bool()>& done) {
    for (int i = 0; i < 2000; ++i) {
      // The frame comes before the check, so at least one frame runs even when the condition
      // already holds.
      app.update();
      if (done()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  template <class T>
  LoadState settled(const Handle<T>& handle) {
    frames_until([&] {
      const LoadState s = server().load_state(handle);
      return s.is_loaded() || s.is_failed();
    });
    // After a timeout this is still the loading state, so a caller's check for loaded or failed
    // fails instead of hanging.
    return server().load_state(handle);
  }
  template <class T>
  const T* get(const Handle<T>& handle) {
    // Null while the asset isn't in its store. Callers check that the load succeeded before they
    // follow the pointer.
    return app.world().resource<Assets<T>>().get(handle.id());
  }

  app::App app;
  // The server gets this same object, so a test can gate it and query it while loads use it. Only
  // a.note has a meta file; the other files load with default settings unless a test changes them.
  std::shared_ptr<FakeSource> fake = std::make_shared<FakeSource>(std::map<std::string, std::string>{
      {"a.note", "alpha"},         {"a.note.meta", "meta:"}, {"b.note", "beta"},  {"dep.note", "dep:fake://b.note"},
      {"reads.note", "read:b.note"}, {"reads_missing.note", "read:gone.note"}, {"a/b.note", "nested"},
      {"a.txt", "plain"}});
};

TEST_F(AssetServerTest, AssetPathsAreParsedAndNormalised) {
  struct Case {
    const char* text;
    const char* source;
    const char* path;
    std::optional<std::string> label;
  };
  // Covers how paths are cleaned up: "a/./x/../b.png" becomes "a/b.png", backslashes become
  // slashes, and a leading ".." is kept because nothing precedes it to cancel.
  for (const Case& c : {Case{"a/b.png", "", "a/b.png", std::nullopt}, Case{"name://a/./x/../b.png#l", "name", "a/b.png", "l"},
                        Case{"embedded://fonts\\ui.ttf", "embedded", "fonts/ui.ttf", std::nullopt},
                        Case{"../up.png", "", "../up.png", std::nullopt}}) {
    auto path = AssetPath::parse(c.text);
    ASSERT_TRUE(path) << c.text;
    EXPECT_EQ(path->source, c.source);
    EXPECT_EQ(path->path.generic_string(), c.path);
    EXPECT_EQ(path->label, c.label);
  }
  EXPECT_TRUE(AssetPath::parse("../up.png")->leaves_root());
  EXPECT_EQ(AssetPath::parse("A.PNG")->extension(), "png");
  // Each of these has no usable file or source: "a/.." cancels itself out to nothing, and
  // "://a.png" has a separator with no source name before it.
  for (const char* bad : {"", "name://", "a/..", "://a.png"}) EXPECT_FALSE(AssetPath::parse(bad)) << bad;
  EXPECT_EQ(AssetPath::parse("").error().message(), "Asset path \"\" names no file");
}

TEST_F(AssetServerTest, ALoadGoesFromLoadingToLoadedAndItsAssetIsInTheStore) {
  make();
  const Handle<Note> handle = server().load<Note>("fake://a.note");
  // The file isn't gated, so this holds only if a load that finishes early still reads as loading
  // until a frame runs.
  EXPECT_EQ(server().load_state(handle).kind, LoadState::Kind::Loading);
  ASSERT_TRUE(settled(handle).is_loaded());
  EXPECT_EQ(get(handle)->text, "meta:alpha") << "the meta file's prefix";
  EXPECT_EQ(server().path(UntypedAssetId::of(handle.id()))->to_string(), "fake://a.note");
  // The second load must give the same handle, not start another asset for the same path.
  EXPECT_EQ(server().load<Note>("fake://a.note"), handle) << "a path loaded while its handle lives";
}

TEST_F(AssetServerTest, FailedLoadsNameThePathAndSendOneFailureEvent) {
  make();
  const Handle<Note> missing = server().load<Note>("fake://missing.note");
  // Even a path that can't be parsed gives a handle, whose state then carries the error.
  const Handle<Note> empty = server().load<Note>("");
  std::size_t cursor = 0;
  std::vector<AssetLoadFailedEvent<Note>> failures;
  frames_until([&] {
    // Read in every frame, because messages are kept for a short time only. The cursor moves on
    // with each read, so an event isn't counted twice.
    for (const auto* e : app.world().resource<ecs::Messages<AssetLoadFailedEvent<Note>>>().read(cursor)) failures.push_back(*e);
    return failures.size() >= 2;
  });
  // Five more frames would bring to light a failure that is sent again.
  for (int i = 0; i < 5; ++i) {
    app.update();
    for (const auto* e : app.world().resource<ecs::Messages<AssetLoadFailedEvent<Note>>>().read(cursor)) failures.push_back(*e);
  }
  EXPECT_EQ(server().load_state(missing).error, "Could not load fake://missing.note: Path not found: missing.note");
  EXPECT_EQ(server().load_state(empty).error, "Asset path \"\" names no file");
  ASSERT_EQ(failures.size(), 2u);
  // The two failures can arrive in either order, so the one wanted is found by its id.
  const auto& about_missing = failures[0].id == missing.id() ? failures[0] : failures[1];
  EXPECT_EQ(about_missing.path.to_string(), "fake://missing.note");
  EXPECT_EQ(about_missing.error, server().load_state(missing).error);
}

TEST_F(AssetServerTest, SourcesNamedEmbeddedAndTheFolderWithItsBoundary) {
  make();
  // This asset exists only in the registry, with no file behind it, and is reached through the
  // source name "embedded".
  app.world().resource<EmbeddedAssetRegistry>().insert_asset("notes/e.note", bytes_of("embedded text"));
  const Handle<Note> named = server().load<Note>("fake://a/b.note");
  const Handle<Note> embedded = server().load<Note>("embedded://notes/e.note");
  const Handle<image::Image> inside = server().load<image::Image>("pixels.png");
  // Leaves the folder and comes back to the same file as the load above. It is refused all the
  // same, so the path itself decides, not where it ends up.
  const Handle<image::Image> outside = server().load<image::Image>("../images/pixels.png");
  ASSERT_TRUE(settled(named).is_loaded());
  EXPECT_EQ(get(named)->text, "nested");
  ASSERT_TRUE(settled(embedded).is_loaded());
  EXPECT_EQ(get(embedded)->text, "embedded text");
  EXPECT_TRUE(settled(inside).is_loaded()) << settled(inside).error;
  const LoadState refused = settled(outside);
  ASSERT_TRUE(refused.is_failed());
  EXPECT_NE(refused.error.find("Path not allowed: ../images/pixels.png is outside the asset folder"), std::string::npos)
      << refused.error;
}

TEST_F(AssetServerTest, APathOutsideTheFolderLoadsWhenAllowed) {
  AssetPlugin plugin;
  plugin.file_path = images_folder();
  // The same path that is refused by default must load in this mode, which shows that the refusal
  // comes from the mode and not from a missing file.
  plugin.unapproved_path_mode = UnapprovedPathMode::Allow;
  make(plugin);
  const Handle<image::Image> outside = server().load<image::Image>("../images/pixels.png");
  EXPECT_TRUE(settled(outside).is_loaded()) << settled(outside).error;
}

TEST_F(AssetServerTest, AnAssetIsLoadedWithItsDependenciesOnlyOnceTheyAreIn) {
  // Set before anything loads, so the child can't slip through before the gate is in place.
  fake->gate("b.note");
  make();
  const Handle<Note> parent = server().load<Note>("fake://dep.note");
  ASSERT_TRUE(frames_until([&] { return server().load_state(parent).is_loaded(); }));
  // Gives the child a chance to finish wrongly. The parent's own state is already loaded, but its
  // state with dependencies must wait for the child.
  for (int i = 0; i < 5; ++i) app.update();
  const Handle<Note> child = get(parent)->child;
  EXPECT_EQ(server().load_state(child).kind, LoadState::Kind::Loading) << "its file is held back";
  EXPECT_FALSE(server().is_loaded_with_dependencies(parent));
  fake->open_gate();
  // Its event is sent once, when the child is in.
  std::size_t cursor = 0, events = 0;
  auto count_events = [&] {
    for (const auto* e : app.world().resource<ecs::Messages<AssetEvent<Note>>>().read(cursor))
      events += e->kind == AssetEventKind::LoadedWithDependencies && e->id == parent.id();
  };
  ASSERT_TRUE(frames_until([&] {
    // Counted before the condition is tested, so the events of the frame that completes the load
    // are included.
    count_events();
    return server().is_loaded_with_dependencies(parent);
  }));
  // Goes on counting after the load is complete, so that an event sent twice would show.
  for (int i = 0; i < 3; ++i, app.update()) count_events();
  EXPECT_TRUE(server().load_state(child).is_loaded());
  EXPECT_EQ(get(child)->text, "beta");
  EXPECT_EQ(events, 1u);
}

TEST_F(AssetServerTest, AFileReadThroughTheContextIsPartOfTheLoad) {
  make();
  const Handle<Note> reads = server().load<Note>("fake://reads.note");
  const Handle<Note> reads_missing = server().load<Note>("fake://reads_missing.note");
  ASSERT_TRUE(settled(reads).is_loaded());
  // The path inside the file names no source, yet it is found in the fake one: it is read from the
  // source of the file being loaded.
  EXPECT_EQ(get(reads)->text, "read:b.notebeta");
  const LoadState failed = settled(reads_missing);
  ASSERT_TRUE(failed.is_failed());
  EXPECT_EQ(failed.error, "Path not found: gone.note");
}

TEST_F(AssetServerTest, ASettingsTransformOfAnotherTypeIsLoggedAndSkipped) {
  make();
  // Starts capturing before the loads, since the mismatch may be logged as soon as a load is
  // requested.
  tarven_log_testing::LogCapture log;
  const Handle<Note> changed =
      server().load_with_settings<Note, NoteSettings>("fake://b.note", [](NoteSettings& s) { s.prefix = "set:"; });
  // A transform for the wrong settings type must not fail the load: the asset still arrives, with
  // an empty prefix.
  const Handle<Note> skipped =
      server().load_with_settings<Note, OtherSettings>("fake://a/b.note", [](OtherSettings& s) { s.value = 1; });
  ASSERT_TRUE(settled(changed).is_loaded());
  ASSERT_TRUE(settled(skipped).is_loaded());
  EXPECT_EQ(get(changed)->text, "set:beta");
  EXPECT_EQ(get(skipped)->text, "nested") << "the loader's defaults";
  EXPECT_NE(log.text().find("app_framework::asset|error|The settings transform of fake://a/b.note changes "
                            "asset_server_test::OtherSettings, but its loader asset_server_test::NoteLoader takes "
                            "asset_server_test::NoteSettings: the transform is skipped"),
            std::string::npos)
      << log.text();
}

TEST_F(AssetServerTest, LoadersAreChosenByExtensionAndType) {
  make();
  // Two loaders read ".note": an untyped load takes the one registered last (Word),
  // a typed load the one of its type.
  auto untyped = server().load_untyped("fake://b.note");
  ASSERT_TRUE(untyped);
  // Typed access gives an empty optional when the asset has another type, so this also proves that
  // the Word loader was chosen.
  const std::optional<Handle<Word>> word = untyped->typed<Word>();
  ASSERT_TRUE(word);
  // The same path loaded as another type is an asset of its own; both must settle and stay
  // available side by side.
  const Handle<Note> note = server().load<Note>("fake://b.note");
  ASSERT_TRUE(settled(*word).is_loaded());
  ASSERT_TRUE(settled(note).is_loaded());
  EXPECT_EQ(get(*word)->text, "beta");
  EXPECT_EQ(get(note)->text, "beta");
  // A loader without extensions serves typed loads only.
  const Handle<Plain> plain = server().load<Plain>("fake://a.txt");
  ASSERT_TRUE(settled(plain).is_loaded());
  EXPECT_EQ(get(plain)->text, "plain");
  // With no type and no matching extension there is no loader to choose, and the error comes back
  // from the call itself rather than through a load state.
  EXPECT_EQ(server().load_untyped("fake://a.txt").error(), "Could not load fake://a.txt: no loader for the extension \"txt\"");
}

TEST_F(AssetServerTest, WithMetaLookupOffTheMetaFileIsNeverOpened) {
  AssetPlugin plugin;
  plugin.meta_check = MetaCheck::Never;
  make(plugin);
  const Handle<Note> handle = server().load<Note>("fake://a.note");
  ASSERT_TRUE(settled(handle).is_loaded());
  // The text lacks the "meta:" prefix that the default lookup gives for this file.
  EXPECT_EQ(get(handle)->text, "alpha");
  // The source records existence checks as well as reads, so this rules out even a lookup of the
  // meta file.
  EXPECT_FALSE(fake->asked_for("a.note.meta"));
}

TEST_F(AssetServerTest, DroppingEveryStrongHandleRemovesTheAssetAndAWeakHandleDoesNotKeepIt) {
  make();
  Handle<Note> handle = server().load<Note>("fake://b.note");
  ASSERT_TRUE(settled(handle).is_loaded());
  // Kept as a plain id, because the handle is about to be cleared and an id doesn't keep the asset
  // alive.
  const AssetId<Note> id = handle.id();
  const Handle<Note> weak = handle.weak_copy();
  std::size_t cursor = 0;
  // Moves the cursor past the events of the load, so that only those caused by the drop are read
  // below.
  app.world().resource<ecs::Messages<AssetEvent<Note>>>().read(cursor);
  // Clears the only strong handle. The removal isn't immediate but is done by the frames that
  // follow.
  handle = {};
  app.update();
  app.update();
  EXPECT_FALSE(app.world().resource<Assets<Note>>().contains(weak.id()));
  bool removed = false;
  for (const auto* e : app.world().resource<ecs::Messages<AssetEvent<Note>>>().read(cursor))
    removed |= e->kind == AssetEventKind::Removed && e->id == id;
  EXPECT_TRUE(removed);
  EXPECT_EQ(server().load_state(UntypedAssetId::of(id)).kind, LoadState::Kind::NotLoaded);
  const Handle<Note> again = server().load<Note>("fake://b.note");
  // The server must not revive the dead id, or an old weak handle would suddenly name the new
  // asset.
  EXPECT_NE(again.id(), id) << "loaded anew";
  EXPECT_TRUE(settled(again).is_loaded());
}

TEST_F(AssetServerTest, AnAssetAddedWithoutAPathEntersItsStoreAtTheNextFrame) {
  make();
  // The handle is valid at once, but the store holds the asset only after a frame, hence the
  // update before it is read.
  const Handle<Note> handle = server().add(Note{"added", {}});
  app.update();
  ASSERT_NE(get(handle), nullptr);
  EXPECT_EQ(get(handle)->text, "added");
  EXPECT_TRUE(server().load_state(handle).is_loaded());
  // An asset that was never loaded from a file counts as loaded but has no path.
  EXPECT_EQ(server().path(UntypedAssetId::of(handle.id())), std::nullopt);
  // A UUID id is none of the server's: not the state of the asset at index 0.
  const Handle<Note> fixed = Handle<Note>::weak_from_uuid({0, 1});
  EXPECT_EQ(server().load_state(fixed).kind, LoadState::Kind::NotLoaded);
}

}  // namespace asset_server_test
