#include "fileread/fileread.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileread {

std::string ReadStatus::reason() const { return reason_text(error, not_regular); }

std::string ReadStatus::failure(const std::string& path, std::string_view use) const {
  if (ok()) return std::string();
  if (past_limit()) return path + " is larger than " + std::to_string(limit) + " bytes, the most " + std::string(use);
  return "cannot read " + path + ": " + reason();
}

namespace {

// The bytes of a read until its end, in blocks mapped apart from the heap. One
// buffer grown as the bytes come would hold its old room and one twice as
// large at once, near twice the bytes; the blocks are joined at the end into
// the caller's buffer, each given back once copied, so the bytes are held once
// and one block besides.
class Blocks {
 public:
  Blocks() = default;
  Blocks(const Blocks&) = delete;
  Blocks& operator=(const Blocks&) = delete;
  ~Blocks() {
    for (char* block : blocks_) release(block);
  }

  // Reads FD to its end: 0, or the errno of the read that failed, EFBIG once
  // more than `limit` bytes came (those past it are not kept).
  int read(int fd, std::size_t limit) {
    for (;;) {
      const std::size_t at = size_ % kBlockBytes;
      if (at == 0 && size_ / kBlockBytes == blocks_.size()) {
        void* block = ::mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) return errno;
        blocks_.push_back(static_cast<char*>(block));
      }
      // One byte past the limit is asked for, to tell a file that ends there.
      const std::size_t room = kBlockBytes - at;
      const std::size_t left = limit - size_;
      const ssize_t n = ::read(fd, blocks_.back() + at, left < room ? left + 1 : room);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) return 0;
      if (static_cast<std::size_t>(n) > left) return EFBIG;
      size_ += static_cast<std::size_t>(n);
    }
  }

  template <class Buffer>
  void move_to(Buffer& out) {
    using Byte = typename Buffer::value_type;
    out.reserve(out.size() + size_);
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
      const auto* from = reinterpret_cast<const Byte*>(blocks_[i]);
      out.insert(out.end(), from, from + std::min(kBlockBytes, size_ - i * kBlockBytes));
      release(blocks_[i]);
      blocks_[i] = nullptr;
    }
    blocks_.clear();
    size_ = 0;
  }

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{16} << 20;
  static void release(char* block) {
    if (block != nullptr) ::munmap(block, kBlockBytes);
  }
  std::vector<char*> blocks_;
  std::size_t size_ = 0;
};

}  // namespace

template <class Buffer>
BasicFileRead<Buffer> read_fd(int fd, std::size_t limit) {
  BasicFileRead<Buffer> result;
  result.opened = true;
  result.limit = limit;
  // A regular file tells its size: one larger than the limit is refused unread.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    const auto left = static_cast<std::size_t>(st.st_size > at && at >= 0 ? st.st_size - at : 0);
    if (left > limit) {
      result.error = EFBIG;
      return result;
    }
  }
  Blocks blocks;
  result.error = blocks.read(fd, limit);
  blocks.move_to(result.bytes);
  return result;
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
