// The harnesses scripts/fuzz builds and runs are those it reads from the list
// the build writes: each one the build makes must come out of it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "process_run.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchDir;
using testsupport::WriteText;

// Stands in for cmake: configuring does nothing, building writes the build's
// arguments, one a line, to $ARGS_FILE and fails, which ends the script there.
const char kFakeCmake[] =
    "#!/bin/sh\n"
    "if [ \"$1\" = --build ]; then shift; printf '%s\\n' \"$@\" >\"$ARGS_FILE\"; exit 1; fi\n"
    "exit 0\n";

struct ListCase {
  const char* name;
  bool last_line_end;  // the build's list as it is, or without its last line end
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class HarnessListTest : public testing::TestWithParam<ListCase> {};

// scripts/fuzz run from a copy in a tree of its own, with stand-ins for
// scripts/setup and cmake: the targets of its build step are the harnesses it
// would fuzz.
TEST_P(HarnessListTest, ScriptBuildsEveryHarnessTheBuildMakes) {
  ScratchDir dir;
  const fs::path tree = dir / "tree";
  fs::create_directories(tree / "scripts");
  fs::copy_file(FUZZ_SCRIPT_PATH, tree / "scripts" / "fuzz");
  WriteText(tree / "scripts" / "setup", "#!/bin/sh\nexit 0\n");
  WriteText(dir / "bin" / "cmake", kFakeCmake);
  for (const fs::path& p : {tree / "scripts" / "fuzz", tree / "scripts" / "setup", dir / "bin" / "cmake"}) {
    fs::permissions(p, fs::perms::owner_all);
  }
  std::string list = testsupport::ReadText(HARNESS_LIST_PATH);
  ASSERT_FALSE(list.empty()) << HARNESS_LIST_PATH;
  if (!GetParam().last_line_end && list.back() == '\n') list.pop_back();
  WriteText(tree / "build-fuzz" / "tests" / "fuzz" / "harnesses.txt", list);

  const char* path = std::getenv("PATH");
  const testsupport::Outcome run = testsupport::Run({(tree / "scripts" / "fuzz").string(), "1"},
                                                    {{"PATH", (dir / "bin").string() + ":" + (path ? path : "")},
                                                     {"ARGS_FILE", (dir / "build-args.txt").string()},
                                                     {"JOBS", "1"}},
                                                    std::chrono::seconds(60));
  ASSERT_TRUE(fs::exists(dir / "build-args.txt")) << "no build step; exit code " << run.exit_code << ": " << run.err;

  std::vector<std::string> targets;
  std::istringstream args(testsupport::ReadText(dir / "build-args.txt"));
  for (std::string arg, last; std::getline(args, arg); last = arg) {
    if (last == "--target") targets.push_back(arg);
  }
  std::vector<std::string> built;
  std::istringstream names(FUZZ_HARNESSES);
  for (std::string name; names >> name;) built.push_back("fuzz_" + name);
  EXPECT_EQ(targets, built);
}

INSTANTIATE_TEST_SUITE_P(Lists, HarnessListTest,
                         testing::Values(ListCase{"AsTheBuildWritesIt", true},
                                         ListCase{"WithoutTheLastLineEnd", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
