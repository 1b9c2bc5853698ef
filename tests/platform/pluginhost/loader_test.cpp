#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "debug_log_capture.h"
#include "framework/folderitem.h"
#include "scratch_dir.h"
#include "widget_fixture.h"

namespace {

using namespace widget;

bool Logged(const testsupport::DebugLogCapture& log, const std::string& part) {
  for (const auto& line : log.lines()) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(LoaderTest, LoadsPluginsAndNamesFilesThatAreNone) {
  const testsupport::DebugLogCapture log;
  auto ran = pluginhost::load_plugins(TEST_PLUGIN_DIR);
  // Empty when another test of this process loaded the folder before.
  ASSERT_LE(ran.size(), 1u);
  if (!ran.empty()) {
    EXPECT_EQ(ran[0].filename(), "QVXTestWidget.so");
  }
  EXPECT_NE(pluginhost::find_plugin_class("WidgetQVX"), nullptr);
  EXPECT_TRUE(Logged(log, "Plug-in has no REALPluginMain: " TEST_PLUGIN_DIR "/no_main.so"));
  EXPECT_EQ(std::getenv("PLUGINHOST_TEST_NO_MAIN_LOADED"), nullptr) << "looked at without loading it";
  EXPECT_TRUE(Logged(log, "garbage.so"));
  EXPECT_FALSE(Logged(log, "notes.txt"));
  EXPECT_FALSE(Logged(log, "QVXTestWidget.so"));
}

TEST_F(WidgetTest, PluginMainRunsOncePerFile) {
  pluginhost::load_plugins(TEST_PLUGIN_DIR);
  EXPECT_TRUE(pluginhost::load_plugins(TEST_PLUGIN_DIR).empty());
  EXPECT_EQ(m().main_calls(), 1);
}

TEST(LoaderTest, MissingFolderLoadsNothing) {
  const testsupport::DebugLogCapture log;
  EXPECT_TRUE(pluginhost::load_plugins("/nonexistent/plug-ins").empty());
  EXPECT_TRUE(Logged(log, "/nonexistent/plug-ins"));
}

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <class T>
T Get(const std::string& bytes, uint64_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

template <class T>
void Put(std::string& bytes, uint64_t at, const T& value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

void CutTo(const fs::path& file, uintmax_t length) { fs::resize_file(file, length); }

// The last loaded segment made to end one byte into the file again: its
// offset plus its length wraps past 2^64.
void WrapLastSegment(const fs::path& file) {
  std::string bytes = ReadBytes(file);
  const auto header = Get<Elf64_Ehdr>(bytes, 0);
  uint64_t last = 0;
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    const uint64_t at = header.e_phoff + uint64_t(i) * sizeof(Elf64_Phdr);
    if (Get<Elf64_Phdr>(bytes, at).p_type == PT_LOAD) last = at;
  }
  auto segment = Get<Elf64_Phdr>(bytes, last);
  ASSERT_GT(segment.p_offset, 1u) << "the last segment starts the file";
  segment.p_filesz = std::numeric_limits<uint64_t>::max() - segment.p_offset + 2;
  Put(bytes, last, segment);
  testsupport::WriteText(file, bytes);
}

// A 32-bit image made by hand: its header and one loaded segment of
// `segment_length` bytes from the start.
void WriteElf32(const fs::path& file, uint32_t segment_length) {
  Elf32_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS32;
  header.e_ident[EI_DATA] = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_DYN;
  header.e_machine = EM_386;
  header.e_version = EV_CURRENT;
  header.e_phoff = sizeof header;
  header.e_ehsize = sizeof header;
  header.e_phentsize = sizeof(Elf32_Phdr);
  header.e_phnum = 1;
  Elf32_Phdr segment{};
  segment.p_type = PT_LOAD;
  segment.p_filesz = segment.p_memsz = segment_length;
  std::string bytes(sizeof header + sizeof segment, '\0');
  Put(bytes, 0, header);
  Put(bytes, sizeof header, segment);
  testsupport::WriteText(file, bytes);
}

// The ELF header's count of section headers set to 0 (the count then stands in
// the first section header) and their offset to the end of the file.
void SectionHeadersPastTheEndWithoutACount(const fs::path& file) {
  std::string bytes = ReadBytes(file);
  auto header = Get<Elf64_Ehdr>(bytes, 0);
  header.e_shnum = 0;
  header.e_shoff = bytes.size();
  Put(bytes, 0, header);
  testsupport::WriteText(file, bytes);
}

// The plug-in file replaced by an entry of another kind.
std::function<void(const fs::path&)> ReplacedBy(std::function<void(const fs::path&)> make) {
  return [make](const fs::path& file) {
    fs::remove(file);
    make(file);
  };
}

void MakeNode(const fs::path& file, mode_t kind) { ASSERT_EQ(::mknod(file.c_str(), kind | 0600, 0), 0) << file; }

struct DamageCase {
  friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::function<void(const fs::path& copy)> change;  // applied to an intact copy of the bare plug-in
  // The one line the debug log gives about the file, PATH standing for its
  // path; empty: none, the plug-in loads.
  std::string line;
};

class DamagedPluginTest : public ::testing::TestWithParam<DamageCase> {};

// dlopen maps a file's segments as its headers say: one cut short would end
// the process with SIGBUS when touched. Such a file is named and passed over;
// so is an entry that is no regular file, and the load never waits on one (a
// FIFO nobody writes): a child that an alarm ends loads the folder first.
TEST_P(DamagedPluginTest, IsNamedAndPassedOver) {
  const testsupport::ScratchDir dir;
  const fs::path copy = dir / "QVXTestBare.so";
  fs::copy_file(TEST_BARE_PLUGIN, copy);
  GetParam().change(copy);
  if (HasFatalFailure()) return;

  ASSERT_EXIT(
      {
        alarm(20);
        pluginhost::load_plugins(dir.path());
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "")
      << "the load of the folder must end by itself within 20 s";

  const testsupport::DebugLogCapture log;
  const std::vector<fs::path> ran = pluginhost::load_plugins(dir.path());

  std::vector<std::string> lines;
  for (const auto& line : log.lines()) {
    if (line.find(copy.string()) != std::string::npos) lines.push_back(line);
  }
  std::string expected = GetParam().line;
  if (expected.empty()) {
    EXPECT_EQ(ran, std::vector<fs::path>{copy});
    EXPECT_EQ(lines, std::vector<std::string>{});
  } else {
    expected.replace(expected.find("PATH"), 4, copy.string());
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(lines, std::vector<std::string>{expected});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedPluginTest,
    ::testing::Values(
        DamageCase{"Intact", [](const fs::path&) {}, ""},
        DamageCase{"CutInsideItsIdent", [](const fs::path& f) { CutTo(f, 10); }, "Plug-in file is damaged: PATH"},
        DamageCase{"ElfHeaderAlone", [](const fs::path& f) { CutTo(f, 64); }, "Plug-in file is damaged: PATH"},
        DamageCase{"CutAt1KiB", [](const fs::path& f) { CutTo(f, 1024); }, "Plug-in file is damaged: PATH"},
        DamageCase{"CutAt4KiB", [](const fs::path& f) { CutTo(f, 4096); }, "Plug-in file is damaged: PATH"},
        DamageCase{"CutInHalf", [](const fs::path& f) { CutTo(f, fs::file_size(f) / 2); },
                   "Plug-in file is damaged: PATH"},
        // The segments whole, the section headers not.
        DamageCase{"LastByteOfTheSectionHeadersCut", [](const fs::path& f) { CutTo(f, fs::file_size(f) - 1); },
                   "Plug-in file is damaged: PATH"},
        DamageCase{"SectionHeadersPastTheEndWithoutACount", SectionHeadersPastTheEndWithoutACount,
                   "Plug-in file is damaged: PATH"},
        DamageCase{"SegmentEndWrapsPast64Bits", WrapLastSegment, "Plug-in file is damaged: PATH"},
        DamageCase{"Elf32SegmentPastItsEnd", [](const fs::path& f) { WriteElf32(f, 4096); },
                   "Plug-in file is damaged: PATH"},
        // Whole, but of the other class: dlopen's own refusal stands.
        DamageCase{"Elf32Whole", [](const fs::path& f) { WriteElf32(f, 84); },
                   "Plug-in cannot be loaded: PATH: wrong ELF class: ELFCLASS32"},
        DamageCase{"NoElfFile", [](const fs::path& f) { testsupport::WriteText(f, "not a library at all\n"); },
                   "Plug-in cannot be loaded: PATH: file too short"},
        DamageCase{"Folder", ReplacedBy([](const fs::path& f) { fs::create_directory(f); }),
                   "Plug-in file cannot be opened: PATH: Is a directory"},
        DamageCase{"Fifo", ReplacedBy([](const fs::path& f) { MakeNode(f, S_IFIFO); }),
                   "Plug-in file cannot be opened: PATH: not a regular file"},
        DamageCase{"Socket", ReplacedBy([](const fs::path& f) { MakeNode(f, S_IFSOCK); }),
                   "Plug-in file cannot be opened: PATH: not a regular file"},
        DamageCase{"LinkToDevZero", ReplacedBy([](const fs::path& f) { fs::create_symlink("/dev/zero", f); }),
                   "Plug-in file cannot be opened: PATH: not a regular file"},
        DamageCase{"LinkToAFolder", ReplacedBy([](const fs::path& f) { fs::create_directory_symlink("/", f); }),
                   "Plug-in file cannot be opened: PATH: Is a directory"},
        DamageCase{"DanglingLink", ReplacedBy([](const fs::path& f) { fs::create_symlink("missing.lib", f); }),
                   "Plug-in file cannot be opened: PATH: No such file or directory"},
        DamageCase{"LinkToItself", ReplacedBy([](const fs::path& f) { fs::create_symlink(f.filename(), f); }),
                   "Plug-in file cannot be opened: PATH: Too many levels of symbolic links"},
        // A name that is no plug-in's beside it: the link is what is listed.
        DamageCase{"LinkToAnIntactFile",
                   [](const fs::path& f) {
                     fs::rename(f, f.parent_path() / "bare.lib");
                     fs::create_symlink("bare.lib", f);
                   },
                   ""}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

struct FolderCase {
  friend void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.executable; }
  const char* executable;
  const char* folder;
};

class BundleFolderTest : public ::testing::TestWithParam<FolderCase> {
 protected:
  void TearDown() override { framework::set_executable_file(std::nullopt); }
};

TEST_P(BundleFolderTest, FollowsTheBundleLayout) {
  framework::set_executable_file(std::filesystem::path(GetParam().executable));
  EXPECT_EQ(pluginhost::bundle_plugin_folder(), std::filesystem::path(GetParam().folder));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BundleFolderTest,
    ::testing::Values(FolderCase{"/opt/updater.app/Contents/MacOS/updater", "/opt/updater.app/Contents/Frameworks"},
                      FolderCase{"/opt/win/updater-win", "/opt/win/Updater Libs"},
                      FolderCase{"/opt/Contents/MacOS/updater", "/opt/Contents/MacOS/Updater Libs"}));

}  // namespace
