#include "fileread/fileread.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scratch_dir.h"

namespace {

using testsupport::ScratchDir;

struct ReadCase {
  const char* name;
  const char* file;  // in a folder holding five.txt ("12345"), big.txt (100000 'b') and the folder sub
  std::size_t limit;
  int error;
  bool opened;
  std::string bytes;
  const char* reason;
  fileread::Only only = fileread::Only::any;
  const char* failure = nullptr;  // failure(file, "a test reads"), when given
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class FileReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(FileReadTest, GivesTheBytesOrTheReason) {
  ScratchDir dir;
  testsupport::WriteText(dir / "five.txt", "12345");
  testsupport::WriteText(dir / "big.txt", std::string(100000, 'b'));
  std::filesystem::create_directory(dir / "sub");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

  // An absolute name (/dev/null) stays itself after the folder.
  const fileread::FileRead read =
      fileread::read_file((dir / GetParam().file).string(), GetParam().limit, GetParam().only);
  // The reason is the read's own, whatever failed after it.
  EXPECT_NE(::close(-1), 0);

  EXPECT_EQ(read.error, GetParam().error) << read.reason();
  EXPECT_EQ(read.opened, GetParam().opened);
  EXPECT_EQ(read.reason(), GetParam().reason);
  if (GetParam().failure != nullptr) {
    EXPECT_EQ(read.failure(GetParam().file, "a test reads"), GetParam().failure);
  }
  // By size first: a large file's bytes would fill the output.
  if (GetParam().error == 0 && read.ok()) {
    EXPECT_EQ(read.bytes.size(), GetParam().bytes.size());
    EXPECT_TRUE(read.bytes == GetParam().bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileReadTest,
    testing::Values(ReadCase{"WholeFile", "five.txt", fileread::kNoLimit, 0, true, "12345", ""},
                    ReadCase{"JustWithinTheLimit", "five.txt", 5, 0, true, "12345", ""},
                    ReadCase{"PastTheLimit", "five.txt", 4, EFBIG, true, "", "File too large", fileread::Only::any,
                             "five.txt is larger than 4 bytes, the most a test reads"},
                    // More than one read(2) takes: the limit holds for them all.
                    ReadCase{"LargeFileWithinTheLimit", "big.txt", 100000, 0, true, std::string(100000, 'b'), ""},
                    ReadCase{"LargeFilePastTheLimit", "big.txt", 80000, EFBIG, true, "", "File too large"},
                    ReadCase{"Missing", "missing.txt", fileread::kNoLimit, ENOENT, false, "",
                             "No such file or directory", fileread::Only::any,
                             "cannot read missing.txt: No such file or directory"},
                    // A folder opens, and its read(2) fails.
                    ReadCase{"Folder", "sub", fileread::kNoLimit, EISDIR, true, "", "Is a directory"},
                    // A folder's own size is no file's: it is still a folder.
                    ReadCase{"FolderWithASmallLimit", "sub", 1, EISDIR, true, "", "Is a directory"},
                    ReadCase{"FolderWhereARegularFileIsRequired", "sub", 1, EISDIR, false, "", "Is a directory",
                             fileread::Only::regular, "cannot read sub: Is a directory"},
                    // Refused before any open: the FIFO has no writer, whose absence
                    // would hold the open for ever.
                    ReadCase{"FifoWhereARegularFileIsRequired", "fifo", fileread::kNoLimit, EINVAL, false, "",
                             "not a regular file", fileread::Only::regular, "cannot read fifo: not a regular file"},
                    ReadCase{"DeviceWhereARegularFileIsRequired", "/dev/null", fileread::kNoLimit, EINVAL, false, "",
                             "not a regular file", fileread::Only::regular}),
    [](const auto& info) { return std::string(info.param.name); });

// read_fd reads from where the descriptor stands: the limit is for the rest of
// the file, and a rest past it is refused unread, the offset left where it was.
TEST(FileReadFdTest, ReadsTheRestFromTheOffset) {
  struct OffsetCase {
    const char* name;
    off_t offset;
    std::size_t limit;
    int error;
    std::string bytes;
    off_t offset_after;
  };
  const OffsetCase cases[] = {
      {"RestWithinTheLimit", 2, 3, 0, "345", 5},
      {"RestPastTheLimit", 2, 2, EFBIG, "", 2},
      {"WholeFilePastTheLimit", 0, 4, EFBIG, "", 0},
      {"AtTheEnd", 5, 0, 0, "", 5},
  };
  ScratchDir dir;
  testsupport::WriteText(dir / "five.txt", "12345");
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = ::open((dir / "five.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, c.offset, SEEK_SET), c.offset);
    const fileread::FileRead read = fileread::read_fd(fd, c.limit);
    EXPECT_EQ(read.error, c.error) << read.reason();
    EXPECT_TRUE(read.opened);
    if (c.error == 0) {
      EXPECT_EQ(read.bytes, c.bytes);
    }
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), c.offset_after);
    ::close(fd);
  }
}

// A pipe has no size to go by: it is read until its writer closes it, however
// the writes come.
struct PipeCase {
  const char* name;
  std::vector<std::string> writes;  // each once the reader has taken the one before
  bool signal;                      // a signal before each write, while the read waits
  std::size_t limit = fileread::kNoLimit;
  int error = 0;  // EFBIG: more than the limit was written
};
void PrintTo(const PipeCase& c, std::ostream* os) { *os << c.name; }

class FileReadPipeTest : public testing::TestWithParam<PipeCase> {};

std::atomic<int> signals_taken{0};
void Count(int) { signals_taken.fetch_add(1); }

// Waits until the reader has taken all that was written to the pipe, or has
// ended its read.
void WaitUntilDrained(int fd, const std::atomic<bool>& read_over) {
  int waiting = 0;
  while (!read_over && ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0) std::this_thread::yield();
}

// Waits until the thread TID waits in read(2) on FD, or has ended its read.
void WaitUntilReading(pid_t tid, int fd, const std::atomic<bool>& read_over) {
  const std::string syscall_file = "/proc/self/task/" + std::to_string(tid) + "/syscall";
  std::ostringstream reading;
  reading << SYS_read << " 0x" << std::hex << fd << ' ';
  while (!read_over) {
    const std::string now = testsupport::ReadText(syscall_file);
    if (now.empty()) {
      ADD_FAILURE() << "cannot tell what the reader waits in: " << syscall_file << " cannot be read";
      return;
    }
    if (now.rfind(reading.str(), 0) == 0) return;
    std::this_thread::yield();
  }
}

TEST_P(FileReadPipeTest, ReadsAPipeToItsEnd) {
  // Without SA_RESTART, a signal ends a read(2) that waits with EINTR.
  struct sigaction count = {};
  struct sigaction old = {};
  count.sa_handler = Count;
  sigemptyset(&count.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &count, &old), 0);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const pthread_t reader = ::pthread_self();
  const pid_t reader_tid = ::gettid();
  std::atomic<bool> read_over{false};
  std::thread writer([&] {
    bool first = true;
    for (const std::string& text : GetParam().writes) {
      // Each write comes once the reader has taken the ones before; a signal
      // first reaches the reader while it waits in read(2).
      if (!first) WaitUntilDrained(ends[0], read_over);
      first = false;
      if (GetParam().signal) {
        WaitUntilReading(reader_tid, ends[0], read_over);
        const int taken = signals_taken.load();
        ::pthread_kill(reader, SIGUSR1);
        while (signals_taken.load() == taken && !read_over) std::this_thread::yield();
      }
      for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(ends[1], text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
    }
    ::close(ends[1]);
  });

  const fileread::FileRead read = fileread::read_fd(ends[0], GetParam().limit);
  read_over = true;
  writer.join();
  ::close(ends[0]);
  ::sigaction(SIGUSR1, &old, nullptr);

  if (GetParam().error != 0) {
    EXPECT_EQ(read.error, GetParam().error) << read.reason();
    return;
  }
  std::string written;
  for (const std::string& text : GetParam().writes) written += text;
  EXPECT_TRUE(read.ok()) << read.reason();
  EXPECT_EQ(read.bytes.size(), written.size());
  EXPECT_TRUE(read.bytes == written) << read.bytes.substr(0, 100);
}

// The first row writes more than the pipe holds at once, so that reads and
// writes alternate.
INSTANTIATE_TEST_SUITE_P(
    Writers, FileReadPipeTest,
    testing::Values(PipeCase{"MoreThanThePipeHolds", {std::string(100000, 'x')}, false},
                    PipeCase{"WriterPausesBetweenWrites", {"first half, ", "second half"}, false},
                    PipeCase{"SignalWhileTheReadWaits", {"before the signal, ", "after it"}, true},
                    // No size to refuse it by: the reads add up past the limit, though
                    // none of them alone reaches it.
                    PipeCase{"PastTheLimitOverSeveralReads", {std::string(100000, 'x')}, false, 80000, EFBIG}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
