#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "debug_log_capture.h"
#include "framework/exceptions.h"
#include "framework/ui/picture.h"
#include "jpeg_fixture.h"
#include "scratch_dir.h"

using namespace framework;

namespace {

uint32_t halves(int x, int) { return x < 8 ? 0xFF0000 : 0x0000FF; }

TEST(PictureTest, DecodesAJpegWithItsSizeAndPixels) {
  Ref<Picture> p = Picture::FromJPEG(ui_test::encode_jpeg(16, 8, halves));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Width(), 16);
  EXPECT_EQ(p->Height(), 8);
  EXPECT_TRUE(ui_test::near_colour(p->Pixel(2, 4), 0xFF0000u)) << std::hex << p->Pixel(2, 4);
  EXPECT_TRUE(ui_test::near_colour(p->Pixel(13, 4), 0x0000FFu)) << std::hex << p->Pixel(13, 4);
}

TEST(PictureTest, DecodesAGreyJpeg) {
  Ref<Picture> p = Picture::FromJPEG(ui_test::encode_jpeg(
      8, 8, [](int, int) { return 0x80u; }, true));
  ASSERT_TRUE(p);
  EXPECT_TRUE(ui_test::near_colour(p->Pixel(4, 4), 0x808080u)) << std::hex << p->Pixel(4, 4);
}

struct NotAPicture {
  const char* name;
  std::string bytes;
  friend void PrintTo(const NotAPicture& c, std::ostream* os) { *os << c.name; }
};

class NotAJpeg : public ::testing::TestWithParam<NotAPicture> {};

TEST_P(NotAJpeg, IsNil) { EXPECT_FALSE(Picture::FromJPEG(GetParam().bytes)); }

INSTANTIATE_TEST_SUITE_P(Bytes, NotAJpeg,
                         ::testing::Values(NotAPicture{"Empty", ""}, NotAPicture{"Text", "Hello, this is no picture."},
                                           NotAPicture{"StartOfImageOnly", std::string("\xFF\xD8\xFF", 3)},
                                           NotAPicture{"CutInItsHeader",
                                                       ui_test::encode_jpeg(16, 8, halves).substr(0, 40)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PictureTest, PixelOutsideRaisesOutOfBounds) {
  Ref<Picture> p = make<Picture>(4, 3);
  EXPECT_EQ(p->Pixel(3, 2), 0xFFFFFFu);
  EXPECT_THROW(p->Pixel(4, 0), OutOfBoundsException);
  EXPECT_THROW(p->set_Pixel(0, -1, 0), OutOfBoundsException);
}

class OpenAsPictureTest : public ::testing::Test {
 protected:
  Ref<FolderItem> file(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return make<FolderItem>(dir_ / name);
  }
  const testsupport::ScratchDir scratch_;
  const std::filesystem::path dir_ = scratch_.path();
};

TEST_F(OpenAsPictureTest, OpensAJpegFile) {
  Ref<Picture> p = OpenAsPicture(file("vastel.jpg", ui_test::encode_jpeg(40, 12, halves)));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Width(), 40);
  EXPECT_EQ(p->Height(), 12);
}

TEST_F(OpenAsPictureTest, IsNilForAFileThatHoldsNoPictureOrIsMissing) {
  struct NoPicture {
    const char* name;
    Ref<FolderItem> item;
    std::vector<std::string> lines;  // on the debug log
  };
  const NoPicture cases[] = {
      {"NoJpeg", file("notes.txt", "no picture"), {}},
      // Nothing was read: nil says it all.
      {"Missing", make<FolderItem>(dir_ / "missing.jpg"), {}},
      {"Folder", make<FolderItem>(dir_), {}},
      // A regular file whose read fails: reading it at offset 0 gives EIO. Nil
      // alone would not tell it from an empty file: the log names the failure.
      {"ReadFails",
       make<FolderItem>("/proc/self/mem"),
       {"Picture file cannot be read: /proc/self/mem: Input/output error"}},
  };
  testsupport::DebugLogCapture log;
  for (const NoPicture& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    EXPECT_FALSE(OpenAsPicture(c.item));
    EXPECT_EQ(log.lines(), c.lines);
  }
  EXPECT_THROW(OpenAsPicture(nullptr), NilObjectException);
}

// This process's resident memory in KiB from /proc/self/status: VmRSS now,
// VmHWM at its most.
long ResidentKib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

// A file one byte past the 256 MiB a picture may take is nil, and refused
// unread: the process never holds its bytes, though they start a JPEG file.
TEST_F(OpenAsPictureTest, IsNilPastTheBoundWithoutReadingIt) {
  constexpr std::uintmax_t kBoundBytes = std::uintmax_t{256} << 20;
  const Ref<FolderItem> item = file("large.jpg", ui_test::encode_jpeg(40, 12, halves));
  std::filesystem::resize_file(item->path(), kBoundBytes + 1);
  // The peak starts again from what is resident now.
  std::ofstream clear_refs("/proc/self/clear_refs");
  ASSERT_TRUE(clear_refs << "5" << std::flush);
  const long before = ResidentKib("VmRSS");
  ASSERT_GT(before, 0);
  ASSERT_LE(ResidentKib("VmHWM"), before + 1024);

  EXPECT_FALSE(OpenAsPicture(item));
  // Read, the file would raise the peak by its 256 MiB: not even a quarter of
  // that is allowed.
  EXPECT_LT(ResidentKib("VmHWM") - before, long(kBoundBytes >> 10) / 4);
}

}  // namespace
