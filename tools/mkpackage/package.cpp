/*
 * Builds and reads the updater's firmware package text: five head fields and the firmware joined
 * with the package separator, masked by exclusive or with the mask's first character, and embedded
 * in a JPEG picture as its colour profile. make_package and masked_package both go through
 * stored_text, which writes the head and the CR LF firmware into one buffer and runs check_fields
 * on the firmware there, so every check sees the firmware as stored rather than as given. The
 * firmware checks run the updater's own record reader, ReadHexRecords, and turn each way it stops
 * into a message naming the line. Only masked_package adds the data-byte check, and split_package
 * reverses the join without checking anything.
 */
#include "mkpackage/package.h"

#include "jpegicc/jpegicc.h"
#include "updater/hex_records.h"

#include <array>
#include <cstdio>

namespace tools {

// Applying it twice with the same mask gives back the input, so the same function both masks and
// unmasks.
std::string xor_mask(std::string_view data, char mask) {
  std::string out(data);
  for (char& c : out) c = static_cast<char>(c ^ mask);
  return out;
}

namespace {

// The size of `text` with every line end made CR LF.
std::size_t crlf_size(std::string_view text) {
  // Each lone CR or lone LF grows the text by one byte; a CR LF pair is skipped as one and adds
  // nothing: "a\nb\r\nc\r" (7 bytes) gives 9, the size of "a\r\nb\r\nc\r\n".
  std::size_t size = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      ++i;
    else if (text[i] == '\r' || text[i] == '\n')
      ++size;
  }
  return size;
}

void append_crlf(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      // The LF of a CR LF pair is consumed here so the pair is not doubled; "\r\r\n" still becomes
      // two line ends, as crlf_size counts it.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
}

}  // namespace

std::string to_crlf(std::string_view text) {
  std::string out;
  // The exact size is reserved, so the append that follows never reallocates.
  out.reserve(crlf_size(text));
  append_crlf(out, text);
  return out;
}

std::optional<std::uint16_t> read_usb_id(std::string_view text) {
  unsigned base = 10;
  // Only the prefix is stripped; "&h" alone leaves the text empty and is refused below.
  if (text.size() >= 2 && text[0] == '&' && (text[1] == 'h' || text[1] == 'H')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return std::nullopt;
    // The limit is checked after every digit, so the value stays at most 0xFFFF before multiplying
    // and can never overflow 32 bits: "&h10000" fails on its fifth digit, while leading zeros such
    // as "0001240" pass.
    value = value * base + digit;
    if (value > 0xFFFF) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

namespace {

std::string hex_byte(std::int32_t value) {
  char text[8];
  // Only the low byte is printed, so any value yields exactly two uppercase digits.
  std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value) & 0xFFu);
  return text;
}

// The start of a line for a message, with bytes that would not print as dots.
std::string line_start(std::string_view line) {
  constexpr std::size_t kShown = 24;
  std::string out;
  // Line ends and other control bytes become dots, and only the first 24 characters are shown.
  for (const char c : line.substr(0, kShown)) out += (c >= ' ' && c <= '~') ? c : '.';
  if (line.size() > kShown) out += "...";
  return out;
}

}  // namespace

void check_firmware(std::string_view firmware) {
  // The reader reports why it stopped, the line it stopped on and, for a checksum stop, both sums;
  // every message below is built from these.
  const updater::HexReading reading = updater::ReadHexRecords(firmware);
  const std::string line = std::to_string(reading.line);
  const std::string no_end = " without an end-of-file record (:00000001FF)";
  switch (reading.stop) {
    case updater::HexStop::kEndRecord:
      return;
    case updater::HexStop::kNotARecord:
      // The empty line after the final line end: the end record is missing.
      if (reading.text.empty() && reading.last && reading.line > 1)
        throw PackageError("the firmware ends after line " + std::to_string(reading.line - 1) + no_end +
                           "; the updater would show \"Invalid file format.\"");
      throw PackageError("firmware line " + line +
                         (reading.text.empty() ? " is empty" : " (\"" + line_start(reading.text) + "\")") +
                         ", not a record beginning with \":\"; the updater would show \"Invalid file format.\"");
    // The updater's message puts the needed sum first, in decimal: ":0300300002337A1F" has 1F
    // where its bytes need 1E, so it reads "Checksum Error: 30 <> 31".
    case updater::HexStop::kChecksum:
      throw PackageError("firmware line " + line + ": the checksum is " + hex_byte(reading.found) +
                         ", the record's bytes need " + hex_byte(reading.expected) +
                         "; the updater would show \"Checksum Error: " + std::to_string(reading.expected) + " <> " +
                         std::to_string(reading.found) + "\"");
    case updater::HexStop::kRecordType:
      throw PackageError("firmware line " + line + ": record type " + hex_byte(reading.type) +
                         ", the updater reads only types 00, 01 and 04 and would show \"Invalid file format.\" "
                         "with \"recordType=" +
                         std::to_string(reading.type) + "\"");
    // Leaves the switch so that the throw after it reports text that runs out without an end
    // record.
    case updater::HexStop::kNoEndRecord:
      break;
  }
  throw PackageError("the firmware ends after line " + line + no_end + "; the updater would quit without a message");
}

void check_firmware_holds_data(std::string_view firmware) {
  bool data = false;
  // An empty data record (count 0) does not count as data, and neither do bytes in records of
  // other types.
  const updater::HexReading reading = updater::ReadHexRecords(firmware, [&](const updater::HexRecord& record) {
    if (record.type == 0x00 && record.count > 0) data = true;
  });
  // When the reader does not reach an end record nothing is thrown here; that case belongs to
  // check_firmware, which stored_text has already run before masked_package calls this.
  if (reading.stop != updater::HexStop::kEndRecord || data) return;
  throw PackageError("firmware line " + std::to_string(reading.line) +
                     ": the end record comes before any data byte; the updater would show \"The firmware holds no "
                     "data for this device.\"");
}

namespace {

// join_package's checks, with `firmware` as stored in place of fields.firmware.
void check_fields(const PackageFields& fields, std::string_view firmware) {
  // The firmware entry is the view passed in, so the separator check sees the stored CR LF form.
  const std::array<std::pair<const char*, std::string_view>, kPackageFieldCount> named = {{
      {"field 1", fields.unused},
      {"version", fields.version},
      {"title", fields.title},
      {"vendor ID", fields.vendor_id},
      {"product ID", fields.product_id},
      {"firmware", firmware},
  }};
  // The separator checks come first, so a field holding "$" is reported even when the version or
  // firmware is also empty.
  for (const auto& [name, value] : named)
    if (value.find(updater::kPackageFieldSeparator) != std::string_view::npos)
      throw PackageError(std::string("the ") + name + " holds \"" + updater::kPackageFieldSeparator +
                         "\", which separates the package fields");
  if (fields.version.empty()) throw PackageError("the version is empty; the updater would refuse the package");
  if (firmware.empty()) throw PackageError("the firmware is empty; the updater would refuse the package");
  // The firmware is checked before the IDs, so when both are bad only the firmware problem is
  // reported.
  check_firmware(firmware);
  if (!read_usb_id(fields.vendor_id))
    throw PackageError("the vendor ID \"" + fields.vendor_id +
                       "\" is not a number from 0 to 65535 (decimal, or hexadecimal after \"&h\")");
  if (!read_usb_id(fields.product_id))
    throw PackageError("the product ID \"" + fields.product_id +
                       "\" is not a number from 0 to 65535 (decimal, or hexadecimal after \"&h\")");
}

// The fields before the firmware, each followed by the separator.
std::string join_head(const PackageFields& fields) {
  std::string text;
  for (const std::string* field :
       {&fields.unused, &fields.version, &fields.title, &fields.vendor_id, &fields.product_id}) {
    // Every head field ends with the separator, which makes the firmware the sixth field with none
    // after it.
    text += *field;
    text += updater::kPackageFieldSeparator;
  }
  return text;
}

}  // namespace

std::string join_package(const PackageFields& fields) {
  check_fields(fields, fields.firmware);
  return join_head(fields) + fields.firmware;
}

SplitPackage split_package(std::string_view text) {
  SplitPackage split{};
  const std::array<std::string*, kPackageFieldCount> targets = {
      &split.fields.unused,    &split.fields.version,    &split.fields.title,
      &split.fields.vendor_id, &split.fields.product_id, &split.fields.firmware,
  };
  // field_count counts each field the text reaches: "a$b" gives 2, with "a" in unused and "b" in
  // version, and no tail.
  for (std::string* target : targets) {
    const std::size_t end = text.find(updater::kPackageFieldSeparator);
    ++split.field_count;
    if (end == std::string_view::npos) {
      *target = std::string(text);
      return split;
    }
    *target = std::string(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  // Reached only when all six fields ended in a separator; "1$2$3$4$5$6$" gives an empty tail that
  // is still present.
  split.tail = std::string(text);
  return split;
}

namespace {

// The unmasked package text with the firmware in its stored form (CR LF),
// made in its place in the text and checked there, so a large firmware is
// held as given and as stored, no more. HEAD: where the firmware starts.
std::string stored_text(const PackageFields& fields, std::size_t& head) {
  std::string text = join_head(fields);
  // head marks where the firmware starts, for the in-place check here and for masked_package's
  // data check.
  head = text.size();
  text.reserve(head + crlf_size(fields.firmware));
  append_crlf(text, fields.firmware);
  // The firmware is checked after its line ends are converted, so a file with LF or lone CR line
  // ends is judged as the updater will read it.
  check_fields(fields, std::string_view(text).substr(head));
  return text;
}

void mask_in_place(std::string& text) {
  // Masks without a second buffer, unlike xor_mask, which returns a copy.
  for (char& c : text) c = static_cast<char>(c ^ updater::kPackageMask[0]);
}

}  // namespace

std::vector<std::uint8_t> make_package(std::span<const std::uint8_t> picture, const PackageFields& fields) {
  std::size_t head = 0;
  std::string text = stored_text(fields, head);
  mask_in_place(text);
  // joined() puts the pieces together into one buffer for callers that want a whole file, unlike
  // mkpackage's main, which writes the pieces.
  return embed_package(picture, text).joined();
}

std::string masked_package(const PackageFields& fields) {
  std::size_t head = 0;
  std::string text = stored_text(fields, head);
  // Only this path refuses a firmware with no data byte; make_package still accepts one.
  check_firmware_holds_data(std::string_view(text).substr(head));
  mask_in_place(text);
  return text;
}

jpegicc::EmbeddedFile embed_package(std::span<const std::uint8_t> picture, std::string_view masked) {
  try {
    // The file's structure and the package's length first: they take no
    // room, while decoding does.
    jpegicc::EmbeddedFile file = jpegicc::embed_icc_profile_pieces(
        picture, std::span(reinterpret_cast<const std::uint8_t*>(masked.data()), masked.size()));
    // The updater shows the picture too; refuse one it could not decode.
    jpegicc::check_decodes(picture);
    // The decode check runs only after embedding succeeded, and every jpegicc error here becomes a
    // PackageError prefixed with the picture's problem.
    return file;
  } catch (const jpegicc::Error& error) {
    throw PackageError(std::string("the picture is not usable: ") + error.what());
  }
}

}  // namespace tools
