// USD stages converted to a World (`usd2vsd_rs::convert::compile_file`): the main file (a
// text stage, or a crate when it is named *.usdc) and the layers, textures and MDL
// sources it names, all written out, since stages are opened from the file system.
// Remote assets go to a proxy on a closed loopback port, so a URL fails at once instead
// of reaching the network.

#include <cstdlib>
#include <mutex>

#include "tarven_fuzz/entry.hpp"
#include "tarven_fuzz/file_set.hpp"
#include "tarven_fuzz/outcome.hpp"
#include "usd2vsd_rs/convert/compile_file.hpp"

namespace {

void keep_downloads_local() {
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    ::setenv(name, "http://127.0.0.1:9", 1);
  for (const char* name : {"no_proxy", "NO_PROXY"}) ::unsetenv(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::once_flag once;
  std::call_once(once, keep_downloads_local);
  const tarven_fuzz::FileSet set = tarven_fuzz::make_file_set({data, size}, "stage.usda");
  set.write_files(tarven_fuzz::FileSet::MainFile::WrittenOut);
  tarven_fuzz::note_outcome_of(usd2vsd_rs::convert::compile_file(set.main_path));
  return 0;
}
