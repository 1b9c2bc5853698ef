#include "filewrite/filewrite.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "planted_name.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Everything in the folder, sorted.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The new file is given the names of NAMES in turn, the last one again and again.
class Names {
 public:
  explicit Names(std::vector<std::string> names) : names_(std::move(names)) {
    filewrite::set_name_source([this](const std::string& path) {
      const std::string name = names_[std::min(next_++, names_.size() - 1)];
      return fs::path(path).replace_filename(name).string();
    });
  }
  ~Names() { filewrite::set_name_source(nullptr); }

 private:
  std::vector<std::string> names_;
  std::size_t next_ = 0;
};

class FileWriteTest : public testing::Test {
 protected:
  const testsupport::ScratchDir dir_;
  const fs::path target_ = dir_ / "out";
};

// Another account's link, file or folder at the name the new file would take
// first is left as it was: the next name is taken.
class NameTakenTest : public FileWriteTest, public testing::WithParamInterface<testsupport::Plant> {};

TEST_P(NameTakenTest, IsLeftAsItWasAndTheNextNameIsTaken) {
  const testsupport::PlantedName planted(GetParam().what, dir_ / "out.first");
  const Names names({"out.first", "out.second"});

  const filewrite::Replaced replaced = filewrite::replace_file(target_.string(), "new", filewrite::Sync::none);

  EXPECT_TRUE(replaced.ok()) << std::strerror(replaced.error);
  EXPECT_EQ(fs::symlink_status(target_).type(), fs::file_type::regular);
  EXPECT_EQ(fs::symlink_status(target_).permissions(), testsupport::NewFileMode());
  EXPECT_EQ(testsupport::ReadText(target_), "new");
  EXPECT_EQ(planted.Changes(), "");
  EXPECT_EQ(Listing(dir_.path()), (std::vector<std::string>{"out", "out.first"}));
}

INSTANTIATE_TEST_SUITE_P(Planted, NameTakenTest, testing::ValuesIn(testsupport::kPlants),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileWriteTest, EveryNameTakenFailsAndTouchesNothing) {
  testsupport::WriteText(target_, "old");
  const testsupport::PlantedName planted(testsupport::Planted::link_to_a_file, dir_ / "out.taken");
  const Names names({"out.taken"});

  const filewrite::Replaced replaced = filewrite::replace_file(target_.string(), "new", filewrite::Sync::none);

  EXPECT_EQ(replaced.error, EEXIST);
  EXPECT_EQ(testsupport::ReadText(target_), "old");
  EXPECT_EQ(planted.Changes(), "");
  EXPECT_EQ(Listing(dir_.path()), (std::vector<std::string>{"out", "out.taken"}));
}

TEST_F(FileWriteTest, WritesThePiecesInTurnOverTheOldFile) {
  testsupport::WriteText(target_, "an old and longer text");
  const std::string_view pieces[] = {"one ", "", "two ", "three"};

  const filewrite::Replaced replaced =
      filewrite::replace_file(target_.string(), pieces, filewrite::Sync::data_and_folder);

  EXPECT_TRUE(replaced.ok()) << std::strerror(replaced.error);
  EXPECT_EQ(testsupport::ReadText(target_), "one two three");
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"out"});
}

// What cannot be written is named by its errno, and nothing is left beside it.
TEST_F(FileWriteTest, FailureLeavesNothingBehind) {
  struct Row {
    const char* name;
    fs::path target;
    int error;
    bool created;
  };
  fs::create_directory(target_);
  testsupport::WriteText(dir_ / "file", "");
  const Row rows[] = {
      {"FolderInTheWay", target_, EISDIR, true},
      {"MissingFolder", dir_ / "missing" / "out", ENOENT, false},
      {"UnderAFile", dir_ / "file" / "out", ENOTDIR, false},
  };
  for (const Row& row : rows) {
    const filewrite::Replaced replaced = filewrite::replace_file(row.target.string(), "new", filewrite::Sync::none);
    EXPECT_EQ(replaced.error, row.error) << row.name << ": " << std::strerror(replaced.error);
    EXPECT_EQ(replaced.created, row.created) << row.name;
    EXPECT_EQ(Listing(dir_.path()), (std::vector<std::string>{"file", "out"})) << row.name;
    EXPECT_TRUE(fs::is_empty(target_)) << row.name;
  }
}

// Writes 4 KiB to TARGET with a file size limit of 1 KiB and the limit's
// signal left to end the process, without a core file.
void WriteOverTheSizeLimit(const fs::path& target) {
  rlimit limit = {};
  ::setrlimit(RLIMIT_CORE, &limit);
  std::signal(SIGXFSZ, SIG_DFL);
  limit.rlim_cur = limit.rlim_max = 1024;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  filewrite::replace_file(target.string(), std::string(4096, 'x'), filewrite::Sync::none);
  std::_Exit(0);
}

// A write that ends the process half way (here the file size limit's signal,
// as a crash would) leaves no file behind: the new file has no name until it
// is whole.
TEST_F(FileWriteTest, ProcessEndedWhileWritingLeavesNothing) {
  testsupport::WriteText(target_, "old");
  EXPECT_EXIT(WriteOverTheSizeLimit(target_), testing::KilledBySignal(SIGXFSZ), "");
  EXPECT_EQ(testsupport::ReadText(target_), "old");
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"out"});
}

}  // namespace
