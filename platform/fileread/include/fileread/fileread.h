#pragma once
// Reading a whole file to its end. The result holds the bytes or the errno
// that stopped the read, never an exception: a stream of the C++ library
// throws from inside its buffer when read(2) fails (a folder, EIO, or a sysfs
// attribute whose device left after the open), and the iterators over it let
// that out. Every read is bounded by what its caller can use, so a file that
// never ends (/dev/zero) or is larger than it should be cannot make the
// caller hold without bound.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace fileread {

// How a read ended, whatever buffer it filled.
struct ReadStatus {
  int error = 0;             // errno of the open or read that failed, EFBIG past the limit
  bool opened = false;       // false: the open failed, true: the read did
  bool not_regular = false;  // refused unread: no regular file where one was required
  std::size_t limit = 0;     // the bound the read was given

  bool ok() const { return error == 0; }
  // Whether the read ended because the file holds more than `limit` bytes.
  bool past_limit() const { return error == EFBIG; }
  // The reason in words ("Is a directory", "not a regular file"), empty when
  // the read succeeded.
  std::string reason() const;
  // The failure as one sentence about PATH: "PATH is larger than N bytes, the
  // most USE" past the limit, else "cannot read PATH: REASON". Empty when the
  // read succeeded.
  std::string failure(const std::string& path, std::string_view use) const;
};

// The bytes come in the caller's own buffer type (std::string or
// std::vector<std::uint8_t>), so a caller parses the buffer read and never
// holds a copy of it.
template <class Buffer>
struct BasicFileRead : ReadStatus {
  Buffer bytes;  // everything read; the whole file only when error is 0
};

using FileRead = BasicFileRead<std::string>;
using ByteRead = BasicFileRead<std::vector<std::uint8_t>>;

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

// The most of a picture file that is read into memory: the updater's own
// pictures and the package maker's picture share it.
constexpr std::size_t kMaxPictureFileBytes = std::size_t{256} << 20;

enum class Only { any, regular };

// Opens PATH for reading and reads it to its end (a pipe or a FIFO too). More
// than `limit` bytes end the read with EFBIG, so a file cannot make the caller
// hold more than it means to; a regular file larger than that is refused
// unread. With Only::regular, anything but a regular file (a FIFO, a socket,
// a device node) is refused without waiting and without being read, and a
// folder gives EISDIR.
template <class Buffer = std::string>
BasicFileRead<Buffer> read_file(const std::string& path, std::size_t limit, Only only = Only::any);

// Reads the open descriptor FD from where it stands to its end; FD stays open.
// `opened` is true.
template <class Buffer = std::string>
BasicFileRead<Buffer> read_fd(int fd, std::size_t limit);

extern template FileRead read_file<std::string>(const std::string&, std::size_t, Only);
extern template ByteRead read_file<std::vector<std::uint8_t>>(const std::string&, std::size_t, Only);
extern template FileRead read_fd<std::string>(int, std::size_t);
extern template ByteRead read_fd<std::vector<std::uint8_t>>(int, std::size_t);

// The reason in words for an error of open_regular or of a read: "not a
// regular file" when not_regular, else the errno's text; empty for 0.
std::string reason_text(int error, bool not_regular);

// Opens PATH for reading only when it is a regular file, never waiting in the
// open (a FIFO without a writer would block it): the descriptor, blocking
// again, or -1 with *error set and *not_regular telling a file of another
// kind (a folder gives EISDIR).
int open_regular(const std::string& path, int* error, bool* not_regular);

}  // namespace fileread
