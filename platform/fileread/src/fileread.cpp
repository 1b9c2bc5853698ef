#include "fileread/fileread.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileread {

std::string ReadStatus::reason() const { return reason_text(error, not_regular); }

std::string ReadStatus::failure(const std::string& path, std::string_view use) const {
  if (ok()) return std::string();
  if (past_limit()) return path + " is larger than " + std::to_string(limit) + " bytes, the most " + std::string(use);
  return "cannot read " + path + ": " + reason();
}

template <class Buffer>
BasicFileRead<Buffer> read_fd(int fd, std::size_t limit) {
  BasicFileRead<Buffer> result;
  result.opened = true;
  result.limit = limit;
  // A regular file tells its size: one larger than the limit is refused
  // unread, and one within it is read into a buffer of its size.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    const auto left = static_cast<std::size_t>(st.st_size > at && at >= 0 ? st.st_size - at : 0);
    if (left > limit) {
      result.error = EFBIG;
      return result;
    }
    result.bytes.reserve(left);
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.error = errno;
      return result;
    }
    if (n == 0) return result;
    if (static_cast<std::size_t>(n) > limit - result.bytes.size()) {
      result.error = EFBIG;
      return result;
    }
    result.bytes.insert(result.bytes.end(), buffer, buffer + n);
  }
}

namespace {

// Whether ST is a regular file; otherwise *error says what it is instead:
// EISDIR for a folder, EINVAL with *not_regular for any other kind.
bool regular(const struct stat& st, int* error, bool* not_regular) {
  if (S_ISREG(st.st_mode)) return true;
  *not_regular = !S_ISDIR(st.st_mode);
  *error = *not_regular ? EINVAL : EISDIR;
  return false;
}

int open_retrying(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

std::string reason_text(int error, bool not_regular) {
  if (error == 0) return std::string();
  return not_regular ? "not a regular file" : std::strerror(error);
}

int open_regular(const std::string& path, int* error, bool* not_regular) {
  *error = 0;
  *not_regular = false;
  // Looked at before the open, so that a device node is never opened at all,
  // and again after it, since the name may have been given to another file.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    *error = errno;
    return -1;
  }
  if (!regular(st, error, not_regular)) return -1;
  const int fd = open_retrying(path, O_NONBLOCK);
  if (fd < 0) {
    *error = errno;
    return -1;
  }
  if (::fstat(fd, &st) != 0) *error = errno;
  if (*error != 0 || !regular(st, error, not_regular)) {
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

template <class Buffer>
BasicFileRead<Buffer> read_file(const std::string& path, std::size_t limit, Only only) {
  int error = 0;
  bool not_regular = false;
  const int fd = only == Only::regular ? open_regular(path, &error, &not_regular) : open_retrying(path, 0);
  if (fd < 0) {
    BasicFileRead<Buffer> result;
    result.error = only == Only::regular ? error : errno;
    result.not_regular = not_regular;
    result.limit = limit;
    return result;
  }
  BasicFileRead<Buffer> result = read_fd<Buffer>(fd, limit);
  ::close(fd);
  return result;
}

template FileRead read_file<std::string>(const std::string&, std::size_t, Only);
template ByteRead read_file<std::vector<std::uint8_t>>(const std::string&, std::size_t, Only);
template FileRead read_fd<std::string>(int, std::size_t);
template ByteRead read_fd<std::vector<std::uint8_t>>(int, std::size_t);

}  // namespace fileread
