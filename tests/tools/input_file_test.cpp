// The tools read whole files that the user names. One that cannot be read (a
// folder in its place, whose read(2) fails with EISDIR), one that never ends
// (/dev/zero) or one larger than what the tool can use ends with a line that
// says so and the tool's exit code, never an abort or memory without bound;
// a pipe is read like a file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "process_run.h"
#include "scratch_dir.h"

namespace {

using testsupport::Outcome;
using testsupport::ReadText;
using testsupport::ScratchDir;
using testsupport::WriteText;

const std::string kFirmware =
    ":0410000001020304E2\n"
    ":00000001FF\n";
const char kOldPackage[] = "the package made before";

// The bounds the README states.
const std::string kHexBound = " is larger than 268435456 bytes, the most the Intel HEX text of a 64 MiB memory takes";
const std::string kPictureBound = " is larger than 268435456 bytes, the most the updater reads of a picture";
const std::string kFirmwareBound = " is larger than 16707345 bytes, the most a package can embed";

// The folder laid out for each case: fw.hex, dump.hex, logo.jpg (an old
// package), the folder "folder" and, when the case gives its size, the sparse
// file "sparse" (no disk used).
struct ToolCase {
  const char* name;
  std::vector<std::string> (*argv)(const ScratchDir& dir);
  int exit_code;
  const char* out;        // the whole of standard output
  std::string err;        // the whole of standard error; FOLDER and SPARSE stand for their paths
  std::uintmax_t sparse;  // the size of "sparse"; 0: none
};
void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

std::string Folder(const ScratchDir& dir) { return (dir / "folder").string(); }
std::string Sparse(const ScratchDir& dir) { return (dir / "sparse").string(); }

void Replace(std::string& text, const std::string& what, const std::string& with) {
  if (auto at = text.find(what); at != std::string::npos) text.replace(at, what.size(), with);
}

class ToolInputFileTest : public testing::TestWithParam<ToolCase> {};

TEST_P(ToolInputFileTest, EndsWithItsLineAndExitCode) {
  ScratchDir dir;
  WriteText(dir / "fw.hex", kFirmware);
  WriteText(dir / "dump.hex", kFirmware);
  WriteText(dir / "logo.jpg", kOldPackage);
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_directory(dir / "bus");
  if (GetParam().sparse != 0) {
    std::ofstream{dir / "sparse"};
    std::filesystem::resize_file(dir / "sparse", GetParam().sparse);
  }

  // A simulator that took its --fill would publish its device in the test's own folder.
  const Outcome run = testsupport::Run(GetParam().argv(dir), {{"HIDBUS_VIRTUAL_DIR", (dir / "bus").string()}},
                                       std::chrono::seconds(60));

  std::string err = GetParam().err;
  Replace(err, "FOLDER", Folder(dir));
  Replace(err, "SPARSE", Sparse(dir));
  EXPECT_EQ(run.exit_code, GetParam().exit_code) << run.err;
  EXPECT_EQ(run.out, GetParam().out);
  EXPECT_EQ(run.err, err);
  EXPECT_EQ(ReadText(dir / "logo.jpg"), kOldPackage) << "an old package stays as it was";
}

std::vector<std::string> Compare(const std::string& firmware, const std::string& dump) {
  return {COMPARE_MEMORY_PATH, firmware, dump, "0x1000", "0x8000"};
}

std::vector<std::string> Make(const ScratchDir& dir, const std::string& picture, const std::string& firmware) {
  return {MKPACKAGE_PATH, picture, "1.0", "T", "&h04D8", "&h003C", firmware, (dir / "logo.jpg").string()};
}

std::vector<std::string> Show(const std::string& package) { return {MKPACKAGE_PATH, "--show", package}; }

std::vector<std::string> Fill(const std::string& file) { return {BOOTLOADER_SIM_PATH, "--fill", file}; }

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolInputFileTest,
    testing::Values(
        ToolCase{"CompareMemoryFirmwareIsAFolder",
                 [](const ScratchDir& d) { return Compare(Folder(d), (d / "dump.hex").string()); }, 2, "",
                 "compare_memory: cannot read FOLDER: Is a directory\n", 0},
        ToolCase{"CompareMemoryDumpIsAFolder",
                 [](const ScratchDir& d) { return Compare((d / "fw.hex").string(), Folder(d)); }, 2, "",
                 "compare_memory: cannot read FOLDER: Is a directory\n", 0},
        ToolCase{"CompareMemoryFirmwareNeverEnds",
                 [](const ScratchDir& d) { return Compare("/dev/zero", (d / "dump.hex").string()); }, 2, "",
                 "compare_memory: /dev/zero" + kHexBound + "\n", 0},
        ToolCase{"CompareMemoryDumpPastItsBound",
                 [](const ScratchDir& d) { return Compare((d / "fw.hex").string(), Sparse(d)); }, 2, "",
                 "compare_memory: SPARSE" + kHexBound + "\n", 268435457},
        // What cannot be judged by the kind of file: a pipe is read to its end.
        ToolCase{"CompareMemoryReadsPipes",
                 [](const ScratchDir& d) -> std::vector<std::string> {
                   return {"/bin/bash",
                           "-c",
                           "exec \"$0\" <(cat \"$1\") <(cat \"$2\") 0x1000 0x8000",
                           COMPARE_MEMORY_PATH,
                           (d / "fw.hex").string(),
                           (d / "dump.hex").string()};
                 },
                 0, "The device memory matches the firmware: 4 bytes in 0x1000..0x7FFF.\n", "", 0},
        ToolCase{"MkpackagePictureIsAFolder",
                 [](const ScratchDir& d) { return Make(d, Folder(d), (d / "fw.hex").string()); }, 1, "",
                 "mkpackage: cannot read FOLDER: Is a directory\n", 0},
        ToolCase{"MkpackagePictureNeverEnds",
                 [](const ScratchDir& d) { return Make(d, "/dev/zero", (d / "fw.hex").string()); }, 1, "",
                 "mkpackage: /dev/zero" + kPictureBound + "\n", 0},
        ToolCase{"MkpackagePicturePastItsBound",
                 [](const ScratchDir& d) { return Make(d, Sparse(d), (d / "fw.hex").string()); }, 1, "",
                 "mkpackage: SPARSE" + kPictureBound + "\n", 268435457},
        ToolCase{"MkpackageFirmwareIsAFolder",
                 [](const ScratchDir& d) { return Make(d, LOGO_PICTURE_PATH, Folder(d)); }, 1, "",
                 "mkpackage: cannot read FOLDER: Is a directory\n", 0},
        ToolCase{"MkpackageFirmwareNeverEnds",
                 [](const ScratchDir& d) { return Make(d, LOGO_PICTURE_PATH, "/dev/zero"); }, 1, "",
                 "mkpackage: /dev/zero" + kFirmwareBound + "\n", 0},
        ToolCase{"MkpackageFirmwarePastItsBound",
                 [](const ScratchDir& d) { return Make(d, LOGO_PICTURE_PATH, Sparse(d)); }, 1, "",
                 "mkpackage: SPARSE" + kFirmwareBound + "\n", 16707346},
        // Read, and then refused for what it holds.
        ToolCase{"MkpackageFirmwareAtItsBoundIsRead",
                 [](const ScratchDir& d) { return Make(d, LOGO_PICTURE_PATH, Sparse(d)); }, 1, "",
                 "mkpackage: firmware line 1 (\"...........................\"), not a record beginning with \":\"; "
                 "the updater would show \"Invalid file format.\"\n",
                 16707345},
        ToolCase{"MkpackageShowOfAFolder", [](const ScratchDir& d) { return Show(Folder(d)); }, 1, "",
                 "mkpackage: cannot read FOLDER: Is a directory\n", 0},
        ToolCase{"MkpackageShowNeverEnds", [](const ScratchDir&) { return Show("/dev/zero"); }, 1, "",
                 "mkpackage: /dev/zero" + kPictureBound + "\n", 0},
        ToolCase{"MkpackageShowPastItsBound", [](const ScratchDir& d) { return Show(Sparse(d)); }, 1, "",
                 "mkpackage: SPARSE" + kPictureBound + "\n", 268435457},
        ToolCase{"SimulatorFillNeverEnds", [](const ScratchDir&) { return Fill("/dev/zero"); }, 2, "",
                 "bootloader-sim: --fill: /dev/zero" + kHexBound + "\n", 0},
        ToolCase{"SimulatorFillPastItsBound", [](const ScratchDir& d) { return Fill(Sparse(d)); }, 2, "",
                 "bootloader-sim: --fill: SPARSE" + kHexBound + "\n", 268435457}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
