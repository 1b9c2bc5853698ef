#pragma once
// A fresh folder for one test, and the few file helpers the tests around it
// need.

#include <filesystem>
#include <string>

namespace testsupport {

// A new empty folder under the system's temporary folder, removed with
// everything in it by the destructor. Throws std::runtime_error when it
// cannot be made.
class ScratchDir {
 public:
  ScratchDir();
  // One directly in /tmp, with a path of 14 bytes: room for the longest
  // names that must fit a socket address inside it.
  static ScratchDir Short();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  // mkdtemp's pattern, ending in XXXXXX.
  explicit ScratchDir(std::string pattern);
  std::filesystem::path path_;
};

// The file's bytes; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);
// Writes the file, making the folders on its way.
void WriteText(const std::filesystem::path& path, const std::string& text);

}  // namespace testsupport
