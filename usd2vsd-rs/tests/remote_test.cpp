// The remote asset cache against servers on 127.0.0.1 that each test starts and stops,
// with the temporary folder (TMPDIR) inside the test's own folder.

#include "usd2vsd_rs/remote/remote.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/loopback_process.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "usd2vsd_rs/convert/compile_file.hpp"
#include "usd2vsd_rs/remote/cache_name.hpp"

namespace usd2vsd_rs::remote {
namespace {

namespace fs = std::filesystem;
using tarven_log_testing::LogCapture;
using testing::http_server_command;
using testing::loopback_server_command;
using testing::LoopbackProcess;

// Reads in binary so the bytes come back unchanged. A file that cannot be opened gives an empty
// string, not an error; the callers compare with non-empty text, so such a file still fails the
// test.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the next step reads or serves it. An existing file is truncated.
void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Counts overlapping matches, because the search resumes one character after the last hit: "aa" is
// found twice in "aaa".
std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

unsigned mode_of(const fs::path& path) {
  // Zeroed first, so a path that lstat cannot read gives mode 0. lstat describes a link itself and
  // not what it points to.
  struct stat status {};
  ::lstat(path.c_str(), &status);
  // Keeps the permission, setuid, setgid and sticky bits and drops the file type, so a folder
  // stored as 040700 compares equal to 0700.
  return status.st_mode & 07777;
}

// The query counts for the hash but not for the stem or extension: ?v=3 and ?v=4 give two entries
// that both start with wood_ and end in .png. Only the last dot splits off an extension, a leading
// dot does not, and a URL without an extension gets .bin. The hashes are pinned because an entry
// is found again by name alone: a changed hash would orphan the files already cached.
TEST(RemoteCacheNames, StemHashAndExtensionComeFromTheUrl) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://h/textures/wood.png?v=3", "wood_efbbf971012f8c61.png"},
      {"http://h/textures/wood.png?v=4", "wood_59c3edeece7fbf28.png"},
      {"http://h/a/file.png#frag", "file_26cceff729db3405.png"},
      {"https://h/a/archive.tar.gz", "archive.tar_2753ca65f53eef71.gz"},
      {"http://h/a/.hidden", ".hidden_2b26071a9d1555fa.bin"},
      {"http://h/dir/", "_aaff289c96185f26.bin"},
      {"http://h/a/noext", "noext_96946afc6157c14b.bin"},
  };
  for (const auto& [url, name] : cases) EXPECT_EQ(cache_file_name(url), name) << url;
}

TEST(RemoteAssets, OnlyHttpAndHttpsUrlsAreRemote) {
  for (const char* url : {"HTTP://127.0.0.1/wood.png", "ftp://127.0.0.1/wood.png", "wood.png"})
    EXPECT_EQ(fetch_remote_asset(url).error().message(), std::string("not a remote URL: ") + url);
}

// Gives each test an empty folder and points TMPDIR into it, so the cache under test starts out
// absent. Tests that need a particular cache state build it by hand at the path in cache before
// they fetch.
class RemoteFetching : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string because setenv below may invalidate the pointer from getenv. It stays
    // empty when TMPDIR was unset, which TearDown needs to know to unset it again.
    if (const char* tmpdir = std::getenv("TMPDIR")) previous_tmpdir = tmpdir;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // One folder per test and process: two runs of the suite at once must not share it.
    folder = fs::temp_directory_path() /
             (std::string("usd2vsd_remote_") + test->name() + "_" + std::to_string(::getpid()));
    // A process id can come round again, so an earlier run that ended before TearDown may have
    // left this folder behind. The folder path has to be computed before TMPDIR is changed, since
    // temp_directory_path reads that variable.
    fs::remove_all(folder);
    fs::create_directories(folder / "tmp");
    // Kept apart from tmp, so the server hands out only these files and not the cache or the logs
    // beside them.
    fs::create_directories(folder / "served");
    ::setenv("TMPDIR", (folder / "tmp").c_str(), 1);
    // Loopback only: no proxy may stand between the client and the test's servers.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      ::unsetenv(name);
    ::setenv("no_proxy", "*", 1);
    // 18 bytes long, the size that the download log line is expected to report.
    write_file(folder / "served" / "wood.png", "wood texture bytes");
    // 4096 bytes, to lie above a cap of 1000 and exactly on a cap of 4096.
    write_file(folder / "served" / "big.bin", std::string(4096, 'x'));
    // Must match the path the fetching code derives from TMPDIR and the effective user id. It is
    // not created here: some tests check the modes the code gives it, others set their own.
    cache = folder / "tmp" / ("velkora-usd-" + std::to_string(::geteuid())) / "remote_assets";
  }
  void TearDown() override {
    // The server goes first, as it serves from this folder and logs into it. Servers held in a
    // test's local variables are already gone, because the test body has ended by now.
    server.reset();
    fs::remove_all(folder);
    if (previous_tmpdir)
      ::setenv("TMPDIR", previous_tmpdir->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

  // The fixture owns the server, so the reference holds until TearDown or until another call
  // replaces it. requests_for reads the log of this server only.
  LoopbackProcess& start_http_server() {
    server = std::make_unique<LoopbackProcess>(http_server_command(folder / "served"), folder / "server.log");
    return *server;
  }
  // The caller owns the result, so several of these can run beside the HTTP server. Each needs its
  // own log name to keep the outputs apart.
  std::unique_ptr<LoopbackProcess> start_loopback_server(const std::vector<std::string>& arguments,
                                                         const std::string& log_name) {
    return std::make_unique<LoopbackProcess>(loopback_server_command(arguments), folder / log_name);
  }
  // The opening quote and the space after the path pin the whole request path, so /wood.png does
  // not also count /wood.png2. start_http_server must have run, since the pointer is used
  // unchecked.
  std::size_t requests_for(const std::string& path) const { return count(server->log(), "\"GET " + path + " "); }
  /// The files in the cache folder, lock files left aside.
  std::vector<std::string> cached_files() const {
    // Throws when the cache folder does not exist, so call it only after a fetch that got far
    // enough to create it. Leftover partial downloads would be listed too, which is what the
    // failure tests rely on. The order is unspecified, so compare against one name at most.
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(cache)) {
      if (entry.path().extension() != ".lock") out.push_back(entry.path().filename().string());
    }
    return out;
  }

  std::optional<std::string> previous_tmpdir;
  fs::path folder;
  fs::path cache;
  std::unique_ptr<LoopbackProcess> server;
};

TEST_F(RemoteFetching, ASecondFetchIsServedFromThePrivateCacheWithoutARequest) {
  const std::string url = start_http_server().url("/wood.png");
  fs::path downloaded;
  {
    // The inner block ends this capture before the second one starts, so each comparison sees the
    // lines of a single fetch.
    LogCapture log(spdlog::level::info);
    downloaded = fetch_remote_asset(url).value();
    EXPECT_EQ(log.text(), "usd2vsd_rs::remote|info|Downloading remote USD asset: " + url + "\n" +
                              "usd2vsd_rs::remote|info|Downloaded remote USD asset: " + url + " -> " +
                              downloaded.string() + " (18 bytes)\n");
  }
  // The returned path has its links resolved. Comparing with the canonical form keeps this true
  // where the system's temporary folder is itself reached through a link.
  EXPECT_EQ(downloaded, fs::canonical(cache / cache_file_name(url)));
  EXPECT_EQ(read_file(downloaded), "wood texture bytes");
  EXPECT_EQ(mode_of(cache), 0700u);
  EXPECT_EQ(mode_of(cache.parent_path()), 0700u);
  // Only the group and other bits are pinned; the owner's bits are left open.
  EXPECT_EQ(mode_of(downloaded) & 077, 0u);
  // The lock file outlives the fetch that made it, which is why cached_files has to skip it.
  EXPECT_EQ(mode_of(cache / (cache_file_name(url) + ".lock")), 0600u);

  LogCapture log(spdlog::level::info);
  EXPECT_EQ(fetch_remote_asset(url).value(), downloaded);
  EXPECT_EQ(log.text(), "usd2vsd_rs::remote|info|Using cached remote USD asset: " + downloaded.string() + "\n");
  // Still one request after two fetches: the second was answered from the file alone.
  EXPECT_EQ(requests_for("/wood.png"), 1u);
}

TEST_F(RemoteFetching, ABodyOverTheCapFailsAndLeavesNoFile) {
  const std::string url = start_http_server().url("/big.bin");
  RemoteDownloadSettings settings;
  settings.max_body_bytes = 1000;
  EXPECT_EQ(fetch_remote_asset(url, settings).error().message(),
            "remote asset " + url + " is larger than 1000 bytes");
  // Nothing of the part already received may remain, neither under the final name nor under a
  // temporary one.
  EXPECT_TRUE(cached_files().empty());
  // The cap is inclusive: a body of 4096 bytes passes a cap of 4096. The earlier failure also does
  // not stand in the way of a later fetch of the same URL.
  settings.max_body_bytes = 4096;
  EXPECT_EQ(read_file(fetch_remote_asset(url, settings).value()), std::string(4096, 'x'));
}

TEST_F(RemoteFetching, AMissingFileCachesNothingAndPrefetchMapsItToNone) {
  LoopbackProcess& http = start_http_server();
  const std::string missing = http.url("/missing.png");
  const std::string present = http.url("/wood.png");
  EXPECT_EQ(fetch_remote_asset(missing).error().message(),
            "remote asset " + missing + " answered with HTTP status 404");
  EXPECT_TRUE(cached_files().empty());

  // At warn level the info lines of the successful download are left out, so the text can be
  // compared as a whole.
  LogCapture log(spdlog::level::warn);
  auto prefetched = prefetch_assets({missing, present});
  // The failed URL keeps its key with an empty value, so a caller can tell "tried and failed" from
  // "not asked for".
  ASSERT_EQ(prefetched.size(), 2u);
  EXPECT_EQ(prefetched.at(missing), std::nullopt);
  EXPECT_EQ(read_file(prefetched.at(present).value()), "wood texture bytes");
  EXPECT_EQ(log.text(), "usd2vsd_rs::remote|warning|Failed to download remote USD asset " + missing +
                            ": remote asset " + missing + " answered with HTTP status 404\n");
  // One request from the direct fetch and one from the prefetch: a failure is not remembered, and
  // the next call asks the server again.
  EXPECT_EQ(requests_for("/missing.png"), 2u);
  EXPECT_EQ(cached_files(), std::vector<std::string>{cache_file_name(present)});
}

TEST_F(RemoteFetching, AStalledServerFailsWithinTheLoweredTimeOut) {
  auto stalled = start_loopback_server({"stall"}, "stall.log");
  const std::string url = stalled->url("/stalled.png");
  RemoteDownloadSettings settings;
  // Lowered so that the test ends within seconds. The low-speed limit of one second and the total
  // of two can both end the transfer.
  settings.connect_timeout = std::chrono::seconds(2);
  settings.low_speed_time = std::chrono::seconds(1);
  settings.max_transfer_time = std::chrono::seconds(2);
  auto fetched = fetch_remote_asset(url, settings);
  ASSERT_FALSE(fetched);
  // Only the start is compared, because the rest is the transfer's own reason and may differ with
  // the limit that fires.
  EXPECT_TRUE(fetched.error().message().starts_with("download of " + url + " failed: ")) << fetched.error().message();
  EXPECT_TRUE(cached_files().empty());
}

TEST_F(RemoteFetching, TwoThreadsFetchingOneUrlMakeOneRequest) {
  const std::string url = start_http_server().url("/wood.png");
  std::optional<fs::path> first, second;
  // Each thread writes only its own variable, and both are read after the joins, so the test
  // itself has no data race.
  std::thread a([&] { first = resolve_asset_path(url); });
  std::thread b([&] { second = resolve_asset_path(url); });
  a.join();
  b.join();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(requests_for("/wood.png"), 1u);
}

TEST_F(RemoteFetching, CacheFoldersThatAreNotPrivateAreRefused) {
  fs::create_directories(cache);
  for (const fs::path& level : {cache.parent_path(), cache}) {
    // Both levels are reset to 0700 on each round and then one is opened to everybody, so the
    // error has to name exactly that level. Without the reset the parent opened in round one would
    // still be refused in round two.
    fs::permissions(cache.parent_path(), fs::perms::owner_all, fs::perm_options::replace);
    fs::permissions(cache, fs::perms::owner_all, fs::perm_options::replace);
    fs::permissions(level, fs::perms::all, fs::perm_options::replace);
    // No server is started: the expected error is about the folder, so the check has to come
    // before any connection.
    EXPECT_EQ(fetch_remote_asset("http://127.0.0.1:9/wood.png").error().message(),
              "remote asset cache folder " + level.string() +
                  " is not private: group or other users have permissions on it");
  }
}

TEST_F(RemoteFetching, ACacheFolderOfAnotherUserIsRefused) {
  // Only root may give a folder away with chown, so other users skip the test instead of failing
  // it.
  if (::geteuid() != 0) GTEST_SKIP() << "handing a folder to another user needs root";
  fs::create_directories(cache);
  // Both levels get private modes first, which leaves the owner as the only reason to refuse.
  fs::permissions(cache.parent_path(), fs::perms::owner_all, fs::perm_options::replace);
  fs::permissions(cache, fs::perms::owner_all, fs::perm_options::replace);
  // Any id other than the 0 this test runs under would do. The parent folder keeps its owner, so
  // the error names the cache folder.
  ASSERT_EQ(::chown(cache.c_str(), 65534, 65534), 0);
  EXPECT_EQ(fetch_remote_asset("http://127.0.0.1:9/wood.png").error().message(),
            "remote asset cache folder " + cache.string() + " is not private: it belongs to another user");
}

TEST_F(RemoteFetching, ACacheFolderReplacedByALinkIsRefusedAndItsTargetUntouched) {
  fs::create_directories(cache.parent_path());
  fs::permissions(cache.parent_path(), fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directories(folder / "elsewhere");
  // The target is a private folder of the same user, so a check that followed the link would
  // accept it. Only looking at the link itself can refuse.
  fs::permissions(folder / "elsewhere", fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directory_symlink(folder / "elsewhere", cache);
  const std::string url = start_http_server().url("/wood.png");
  EXPECT_EQ(fetch_remote_asset(url).error().message(),
            "remote asset cache folder " + cache.string() + " is not private: it is not a folder (or is a link)");
  // Not even a lock file may appear behind the link, and the refusal comes before any request.
  EXPECT_TRUE(fs::is_empty(folder / "elsewhere"));
  EXPECT_EQ(requests_for("/wood.png"), 0u);
}

TEST_F(RemoteFetching, LinksPlantedInTheCacheAreNeverFollowed) {
  const std::string url = start_http_server().url("/wood.png");
  fs::create_directories(cache);
  fs::permissions(cache.parent_path(), fs::perms::owner_all, fs::perm_options::replace);
  fs::permissions(cache, fs::perms::owner_all, fs::perm_options::replace);
  // Lies outside the cache, so a write through either link below would show up as changed text.
  const fs::path victim = folder / "victim.txt";
  write_file(victim, "keep me");

  // A link at the lock name: refused.
  fs::create_symlink(victim, cache / (cache_file_name(url) + ".lock"));
  auto locked = fetch_remote_asset(url);
  ASSERT_FALSE(locked);
  EXPECT_TRUE(locked.error().message().starts_with("cannot open lock file " +
                                                   (cache / (cache_file_name(url) + ".lock")).string()))
      << locked.error().message();
  // The lock is taken before the download, so a lock that cannot be opened costs no request.
  EXPECT_EQ(requests_for("/wood.png"), 0u);
  // Removes the link and not the file it points to, which clears the way for the second half.
  fs::remove(cache / (cache_file_name(url) + ".lock"));

  // A link at the cache name: not a cache entry; the download replaces the link itself.
  fs::create_symlink(victim, cache / cache_file_name(url));
  fs::path downloaded = fetch_remote_asset(url).value();
  // Had the link been taken for a cache hit, this would read "keep me".
  EXPECT_EQ(read_file(downloaded), "wood texture bytes");
  EXPECT_FALSE(fs::is_symlink(cache / cache_file_name(url)));
  EXPECT_EQ(read_file(victim), "keep me");
}

TEST_F(RemoteFetching, RedirectsAreFollowedToHttpOnly) {
  const std::string file_url = start_http_server().url("/wood.png");
  auto to_file = start_loopback_server({"redirect", file_url}, "redirect.log");
  auto moved = fetch_remote_asset(to_file->url("/moved.png"));
  ASSERT_TRUE(moved) << moved.error().message();
  EXPECT_EQ(read_file(*moved), "wood texture bytes");
  // The redirect is followed within one fetch, so the file server sees a single request.
  EXPECT_EQ(requests_for("/wood.png"), 1u);

  auto to_ftp = start_loopback_server({"redirect", "ftp://127.0.0.1:9/wood.png"}, "ftp.log");
  const std::string url = to_ftp->url("/ftp.png");
  auto refused = fetch_remote_asset(url);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().message().starts_with("download of " + url + " failed: ")) << refused.error().message();
  // The entry is named after the URL that was asked for, not the one redirected to, and the
  // refused redirect adds nothing.
  EXPECT_EQ(cached_files(), std::vector<std::string>{cache_file_name(to_file->url("/moved.png"))});
}

TEST_F(RemoteFetching, ARemoteTextureOfAStageEndsUpAsATextureFileInTheCache) {
  const std::string url = start_http_server().url("/wood.png");
  std::string stage = "#usda 1.0\n";
  // Two shaders naming one URL make one download.
  for (const char* name : {"A", "B"})
    stage += std::string("def Material \"") + name + "\" {\n    def Shader \"S\" {\n"
             "        uniform token info:id = \"UsdPreviewSurface\"\n"
             "        asset inputs:diffuse_texture = @" + url + "@\n    }\n}\n";
  write_file(folder / "stage.usda", stage);
  auto compiled = convert::compile_file(folder / "stage.usda");
  ASSERT_TRUE(compiled) << compiled.error().message();
  const auto& assets = compiled->world.assets;
  ASSERT_EQ(assets.textures.size(), 1u);
  // Textures are keyed by their full URL, which is also how the two materials below refer to the
  // shared entry.
  const auto& texture = assets.textures.at(url);
  EXPECT_EQ(texture.name, url);
  // std::get throws if the texture holds another kind of source, so this also checks that the
  // texture is a file.
  const auto& file = std::get<velkora_scene_descriptor::visuals::TextureFile>(texture.source).value;
  EXPECT_EQ(file, fs::canonical(cache / cache_file_name(url)));
  EXPECT_EQ(read_file(file), "wood texture bytes");
  // Materials are keyed by the path of the shader prim, not of the Material around it.
  EXPECT_EQ(assets.materials.at(".#/A/S").texture_name, url);
  EXPECT_EQ(assets.materials.at(".#/B/S").texture_name, url);
  EXPECT_EQ(requests_for("/wood.png"), 1u);
}

TEST_F(RemoteFetching, AFailedTextureDownloadLeavesTheMaterialWithoutTexture) {
  const std::string url = start_http_server().url("/none.png");
  write_file(folder / "stage.usda", "#usda 1.0\ndef Material \"M\" {\n    def Shader \"S\" {\n"
                                    "        uniform token info:id = \"UsdPreviewSurface\"\n"
                                    "        asset inputs:diffuse_texture = @" + url + "@\n    }\n}\n");
  auto compiled = convert::compile_file(folder / "stage.usda");
  // A texture that cannot be fetched does not fail the compile: the stage still converts, only
  // with the texture and its reference left out.
  ASSERT_TRUE(compiled) << compiled.error().message();
  EXPECT_TRUE(compiled->world.assets.textures.empty());
  EXPECT_EQ(compiled->world.assets.materials.at(".#/M/S").texture_name, std::nullopt);
}

}  // namespace
}  // namespace usd2vsd_rs::remote
