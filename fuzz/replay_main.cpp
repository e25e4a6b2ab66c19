// Runs a fuzz target over saved inputs without libFuzzer: every file named
// on the command line, and every file under every directory named.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Hands each input to the linked target within this one process, so a target that aborts ends the
// replay before the count is printed, while an unreadable file only makes the exit status 1.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool RunFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  // An empty file still makes a call, with size 0 and a pointer that may be null.
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  int files = 0;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg(argv[i]);
    std::error_code error;
    if (fs::is_directory(arg, error)) {
      for (const fs::directory_entry& entry :
           fs::recursive_directory_iterator(arg, error)) {
        if (!entry.is_regular_file()) continue;
        // RunFile stands left of && so that it runs even after an earlier failure has made ok
        // false.
        ok = RunFile(entry.path()) && ok;
        ++files;
      }
    } else {
      ok = RunFile(arg) && ok;
      ++files;
    }
    if (error) {
      std::fprintf(stderr, "%s: %s\n", argv[i], error.message().c_str());
      ok = false;
    }
  }
  // Files that could not be opened are counted too.
  std::printf("replayed %d inputs\n", files);
  return ok ? 0 : 1;
}
