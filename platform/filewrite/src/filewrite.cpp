#include "filewrite/filewrite.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace filewrite {
namespace {

constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// 62^10 names: one planted in advance, or found by trying, is out of reach.
constexpr std::size_t kRandomLetters = 10;
// A name already taken is only met by chance or by someone who can list the
// folder; either way another name is tried, a few times.
constexpr int kNameTries = 100;

// Appends random letters to NAME; 0, or the errno of getrandom.
int append_random(std::string& name) {
  unsigned char bytes[kRandomLetters];
  for (std::size_t got = 0; got < sizeof bytes;) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    got += static_cast<std::size_t>(n);
  }
  for (const unsigned char b : bytes) name += kLetters[b % kLetters.size()];
  return 0;
}

// A new file beside PATH, made where nothing stood: its descriptor, with its
// name in TEMP, or -1 with errno set.
int create_beside(const std::string& path, std::string& temp) {
  for (int i = 0; i < kNameTries; ++i) {
    temp = path + ".tmp-";
    if (const int error = append_random(temp)) {
      errno = error;
      return -1;
    }
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

Replaced replace_file(const std::string& path, std::string_view bytes, Sync sync) {
  return replace_file(path, std::span(&bytes, 1), sync);
}

Replaced replace_file(const std::string& path, std::span<const std::string_view> pieces, Sync sync) {
  std::string temp;
  const int fd = create_beside(path, temp);
  if (fd < 0) return Replaced{errno, false};
  const auto fail = [&](int error, bool still_open) {
    if (still_open) ::close(fd);
    ::unlink(temp.c_str());
    return Replaced{error, true};
  };
  for (const std::string_view bytes : pieces) {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return fail(n < 0 ? errno : EIO, true);
      done += static_cast<std::size_t>(n);
    }
  }
  if (sync == Sync::data_and_folder && ::fsync(fd) != 0) return fail(errno, true);
  if (::close(fd) != 0) return fail(errno, false);
  if (std::rename(temp.c_str(), path.c_str()) != 0) return fail(errno, false);
  if (sync == Sync::data_and_folder) {
    // The rename itself lasts once the folder is on the disk; the new file is
    // whole either way, so this is best effort.
    const std::filesystem::path target(path);
    const std::filesystem::path parent = target.has_parent_path() ? target.parent_path() : ".";
    const int dir = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return Replaced{0, true};
}

}  // namespace filewrite
