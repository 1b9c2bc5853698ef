#include "fileread/fileread.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileread {

std::string FileRead::reason() const {
  if (error == 0) return std::string();
  if (not_regular) return "not a regular file";
  return std::strerror(error);
}

std::string FileRead::failure(const std::string& path, std::string_view use) const {
  if (ok()) return std::string();
  if (past_limit()) return path + " is larger than " + std::to_string(limit) + " bytes, the most " + std::string(use);
  return "cannot read " + path + ": " + reason();
}

FileRead read_fd(int fd, std::size_t limit) {
  FileRead result;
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
    result.bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

int open_regular(const std::string& path, int* error, bool* not_regular) {
  *not_regular = false;
  // Looked at before the open, so that a device node is never opened at all,
  // and again after it, since the name may have been given to another file.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    *error = errno;
    return -1;
  }
  if (S_ISDIR(st.st_mode)) {
    *error = EISDIR;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = EINVAL;
    *not_regular = true;
    return -1;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *error = errno;
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int why = errno;
    *error = !S_ISREG(st.st_mode) ? (S_ISDIR(st.st_mode) ? EISDIR : EINVAL) : why;
    *not_regular = *error == EINVAL;
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

FileRead read_file(const std::string& path, std::size_t limit, Only only) {
  int fd;
  if (only == Only::regular) {
    int error = 0;
    bool not_regular = false;
    fd = open_regular(path, &error, &not_regular);
    if (fd < 0) {
      FileRead result;
      result.error = error;
      result.not_regular = not_regular;
      result.limit = limit;
      return result;
    }
  } else {
    do {
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      FileRead result;
      result.error = errno;
      result.limit = limit;
      return result;
    }
  }
  FileRead result = read_fd(fd, limit);
  ::close(fd);
  return result;
}

}  // namespace fileread
