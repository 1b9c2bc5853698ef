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

NameSource& name_source() {
  static NameSource source;
  return source;
}

// PATH with ".tmp-" and random letters in NAME; 0, or the errno of getrandom.
int random_name(const std::string& path, std::string& name) {
  if (name_source()) {
    name = name_source()(path);
    return 0;
  }
  unsigned char bytes[kRandomLetters];
  for (std::size_t got = 0; got < sizeof bytes;) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    got += static_cast<std::size_t>(n);
  }
  name = path + ".tmp-";
  for (const unsigned char b : bytes) name += kLetters[b % kLetters.size()];
  return 0;
}

std::filesystem::path folder_of(const std::string& path) {
  const std::filesystem::path target(path);
  return target.has_parent_path() ? target.parent_path() : ".";
}

// Takes a free name beside PATH for the new file, in NAME: TAKE(name) makes
// it, giving -1 with errno set when it fails. The result of the last TAKE.
template <class Take>
int take_free_name(const std::string& path, std::string& name, Take take) {
  for (int i = 0; i < kNameTries; ++i) {
    if (const int error = random_name(path, name)) {
      errno = error;
      return -1;
    }
    const int result = take(name);
    if (result >= 0 || errno != EEXIST) return result;
  }
  return -1;
}

// An unnamed new file in PATH's folder, or -1 with errno set; EOPNOTSUPP or
// EISDIR when the file system (or the kernel) makes none.
int create_unnamed(const std::string& path) {
  return ::open(folder_of(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

bool no_unnamed_files(int error) { return error == EOPNOTSUPP || error == EISDIR; }

}  // namespace

void set_name_source(NameSource source) { name_source() = std::move(source); }

Replaced replace_file(const std::string& path, std::string_view bytes, Sync sync) {
  return replace_file(path, std::span(&bytes, 1), sync);
}

Replaced replace_file(const std::string& path, std::span<const std::string_view> pieces, Sync sync) {
  std::string temp;  // the new file's name, once it has one
  int fd = create_unnamed(path);
  if (fd < 0 && no_unnamed_files(errno)) {
    fd = take_free_name(path, temp, [](const std::string& name) {
      return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    });
  }
  if (fd < 0) return Replaced{errno, false};
  const auto fail = [&](int error, bool still_open) {
    if (still_open) ::close(fd);
    if (!temp.empty()) ::unlink(temp.c_str());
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
  if (temp.empty()) {
    // Named now that it is whole; a link never replaces what stands there.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (take_free_name(path, temp, [&](const std::string& name) {
          return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        }) != 0) {
      const int error = errno;
      temp.clear();
      return fail(error, true);
    }
  }
  if (::close(fd) != 0) return fail(errno, false);
  if (std::rename(temp.c_str(), path.c_str()) != 0) return fail(errno, false);
  if (sync == Sync::data_and_folder) {
    // The rename itself lasts once the folder is on the disk; the new file is
    // whole either way, so this is best effort.
    const int dir = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return Replaced{0, true};
}

}  // namespace filewrite
