#include "jpegicc/jpegicc.h"

#include "fileread/fileread.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

namespace jpegicc {

Bytes read_file(const std::filesystem::path& path, std::size_t limit, std::string_view use) {
  fileread::ByteRead read = fileread::read_file<Bytes>(path.string(), limit);
  if (read.past_limit()) throw Error(read.failure(path.string(), use));
  if (!read.ok()) throw Error((read.opened ? "cannot read " : "cannot open ") + path.string() + ": " + read.reason());
  return std::move(read.bytes);
}

void write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  // Written beside the target, flushed to the disk and renamed over it, so a
  // failed write, a crash or a power cut leaves the old file or the new one,
  // never a half or empty one.
  const std::string target = path.string();
  const std::string partial = target + ".partial";
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw Error("cannot create " + target + ": " + std::strerror(errno));
  const auto fail = [&](int error, bool still_open) {
    if (still_open) ::close(fd);
    ::unlink(partial.c_str());
    throw Error("cannot write " + target + ": " + std::strerror(error));
  };
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail(n < 0 ? errno : EIO, true);
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) fail(errno, true);
  if (::close(fd) != 0) fail(errno, false);
  if (std::rename(partial.c_str(), target.c_str()) != 0) fail(errno, false);
  // The rename itself lasts once the folder is on the disk; the new file is
  // whole either way, so this is best effort.
  const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : ".";
  const int dir = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace jpegicc
