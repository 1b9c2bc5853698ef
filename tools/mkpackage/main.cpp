// mkpackage: makes a firmware package for the updater, or shows one.

#include "mkpackage/package.h"

#include "fileread/fileread.h"
#include "jpegicc/jpegicc.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "usage: mkpackage PICTURE VERSION TITLE VENDOR_ID PRODUCT_ID FIRMWARE OUTPUT\n"
    "       mkpackage --show PACKAGE\n"
    "\n"
    "Makes OUTPUT, a copy of the JPEG picture PICTURE that carries the firmware\n"
    "package as its embedded colour profile: the fields (unused), VERSION, TITLE,\n"
    "VENDOR_ID, PRODUCT_ID and the Intel HEX text of the file FIRMWARE, joined\n"
    "with \"$\" and masked with \"K\". The updater looks for the file logo.jpg.\n"
    "\n"
    "  VERSION     shown to the user; must not be empty\n"
    "  TITLE       title of the updater's windows\n"
    "  VENDOR_ID   USB vendor ID, decimal (1240) or hexadecimal after \"&h\" (&h04D8)\n"
    "  PRODUCT_ID  USB product ID, in the same forms\n"
    "  FIRMWARE    Intel HEX file; its line ends are stored as CR LF, and it is\n"
    "              refused unless the updater can read it to its end record\n"
    "              and finds a data byte before it\n"
    "\n"
    "No field may hold \"$\".\n"
    "\n"
    "--show PACKAGE prints the fields of an existing package, unmasked.\n";

int fail(const std::string& message) {
  std::fprintf(stderr, "mkpackage: %s\n", message.c_str());
  return 1;
}

int usage_error(const char* message) {
  std::fprintf(stderr, "mkpackage: %s\n\n%s", message, kUsage);
  return 2;
}

// Read no further than the updater would read of a picture: a file that never
// ends, or one far too large, is refused before it is held, let alone decoded.
constexpr std::string_view kPictureUse = "the updater reads of a picture";

jpegicc::Bytes read_picture(const char* path) {
  return jpegicc::read_file(path, fileread::kMaxPictureFileBytes, kPictureUse);
}

int show(const char* path) {
  std::string text;
  try {
    text = tools::show_package(read_picture(path));
  } catch (const tools::PackageError& error) {
    return fail(std::string(path) + ": " + error.what());
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : fail("cannot write the output");
}

int make(char** argv) {
  // The picture is held once: the new file is written from its pieces, and
  // every other buffer is let go before the next large one is made.
  const jpegicc::Bytes picture = read_picture(argv[1]);
  tools::PackageFields fields;
  fields.version = argv[2];
  fields.title = argv[3];
  fields.vendor_id = argv[4];
  fields.product_id = argv[5];
  {
    const jpegicc::Bytes firmware = jpegicc::read_file(argv[6], jpegicc::kMaxProfileBytes, "a package can embed");
    fields.firmware.assign(firmware.begin(), firmware.end());
  }
  const std::string masked = tools::masked_package(fields);
  fields.firmware = std::string();
  const jpegicc::EmbeddedFile package = tools::embed_package(picture, masked);
  jpegicc::write_file(argv[7], package.pieces);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  try {
    if (argc >= 2 && std::strcmp(argv[1], "--show") == 0) {
      if (argc != 3) return usage_error("--show takes one file");
      return show(argv[2]);
    }
    if (argc != 8) return usage_error("expected seven arguments");
    return make(argv);
  } catch (const tools::PackageError& error) {
    return fail(error.what());
  } catch (const jpegicc::Error& error) {
    return fail(error.what());
  }
}
