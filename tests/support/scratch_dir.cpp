/*
 * Makes a uniquely named empty folder with mkdtemp and removes it with everything in it on
 * destruction, ignoring any error there. ReadText and WriteText move a whole file's bytes in
 * binary mode; WriteText first makes any missing parent folders.
 */
#include "scratch_dir.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

ScratchDir::ScratchDir(ScratchPlace place) {
  // mkdtemp picks a name no other test process holds, whatever runs in parallel.
  std::string pattern = place == ScratchPlace::short_path
                            ? std::string("/tmp/ut-XXXXXX")
                            : (fs::temp_directory_path() / "updater-test-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, which is why pattern is a mutable string that then
  // becomes path_.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder in " + pattern);
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when removal fails.
  fs::remove_all(path_, ignored);
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // If the file could not be opened, nothing is copied and the result is empty.
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace testsupport
