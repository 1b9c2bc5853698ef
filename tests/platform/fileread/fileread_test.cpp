#include "fileread/fileread.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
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
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class FileReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(FileReadTest, GivesTheBytesOrTheReason) {
  ScratchDir dir;
  testsupport::WriteText(dir / "five.txt", "12345");
  testsupport::WriteText(dir / "big.txt", std::string(100000, 'b'));
  std::filesystem::create_directory(dir / "sub");

  const fileread::FileRead read = fileread::read_file((dir / GetParam().file).string(), GetParam().limit);
  // The reason is the read's own, whatever failed after it.
  EXPECT_NE(::close(-1), 0);

  EXPECT_EQ(read.error, GetParam().error) << read.reason();
  EXPECT_EQ(read.opened, GetParam().opened);
  EXPECT_EQ(read.reason(), GetParam().reason);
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
                    ReadCase{"PastTheLimit", "five.txt", 4, EFBIG, true, "", "File too large"},
                    // More than one read(2) takes: the limit holds for them all.
                    ReadCase{"LargeFileWithinTheLimit", "big.txt", 100000, 0, true, std::string(100000, 'b'), ""},
                    ReadCase{"LargeFilePastTheLimit", "big.txt", 80000, EFBIG, true, "", "File too large"},
                    ReadCase{"Missing", "missing.txt", fileread::kNoLimit, ENOENT, false, "",
                             "No such file or directory"},
                    // A folder opens, and its read(2) fails.
                    ReadCase{"Folder", "sub", fileread::kNoLimit, EISDIR, true, "", "Is a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

// A pipe has no size to go by: it is read until its writer closes it, however
// the writes come.
struct PipeCase {
  const char* name;
  std::vector<std::string> writes;  // each after a pause, but the first
  bool signal;                      // a signal before each write, while the read waits
  std::size_t limit = fileread::kNoLimit;
  int error = 0;  // EFBIG: more than the limit was written
};
void PrintTo(const PipeCase& c, std::ostream* os) { *os << c.name; }

class FileReadPipeTest : public testing::TestWithParam<PipeCase> {};

void Ignore(int) {}

TEST_P(FileReadPipeTest, ReadsAPipeToItsEnd) {
  // Without SA_RESTART, a signal ends a read(2) that waits with EINTR.
  struct sigaction ignore = {};
  struct sigaction old = {};
  ignore.sa_handler = Ignore;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &ignore, &old), 0);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const pthread_t reader = ::pthread_self();
  std::thread writer([&] {
    bool first = true;
    for (const std::string& text : GetParam().writes) {
      // The pauses let the reader wait in read(2) before anything comes.
      if (!first || GetParam().signal) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      first = false;
      if (GetParam().signal) {
        ::pthread_kill(reader, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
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
