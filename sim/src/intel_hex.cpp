/*
 * Converts between Intel HEX text and a sparse byte image. write_intel_hex turns blocks, in the
 * order given, into data records and adds a type-04 record whenever the upper 16 address bits
 * change. read_intel_hex parses line by line, checks each record's length and checksum, and places
 * data at the current base until the end record. read_intel_hex_file caps the read at
 * kMaxHexFileBytes and puts the path before parse errors. differences compares an expected image
 * against an actual one.
 */
#include <sim/intel_hex.h>

#include <sim/config.h>

#include "fileread/fileread.h"

#include <algorithm>
#include <cstdio>

namespace sim {

// The largest memory in records of 8 data bytes (":08AAAA00", 16 digits, the
// checksum, CR LF) with a type-04 record for each 64 KiB, and the end record.
static_assert(kMaxMemoryBytes / 8 * 29 + (kMaxMemoryBytes >> 16) * 17 + 13 <= kMaxHexFileBytes);

namespace {

// Gives 0 to 15, or -1 for any other character; callers treat a negative value as an error.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void append_record(std::string& out, uint8_t type, uint16_t address, const uint8_t* data, size_t n) {
  char buffer[16];
  // The checksum is the two's complement of the low byte of count, address bytes, type and data;
  // the end record sums to 0x01, so it gets FF.
  unsigned sum = static_cast<unsigned>(n) + (address >> 8) + (address & 0xFF) + type;
  std::snprintf(buffer, sizeof buffer, ":%02X%04X%02X", static_cast<unsigned>(n), address, type);
  out += buffer;
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buffer, sizeof buffer, "%02X", data[i]);
    out += buffer;
    sum += data[i];
  }
  std::snprintf(buffer, sizeof buffer, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
  out += buffer;
}

}  // namespace

std::string write_intel_hex(const std::vector<HexBlock>& blocks) {
  std::string out;
  // Starting at 0 means data below 64 KiB gets no type-04 record, matching the reader's base of 0.
  uint32_t upper = 0;
  for (const auto& block : blocks) {
    size_t i = 0;
    while (i < block.bytes.size()) {
      uint32_t address = block.address + static_cast<uint32_t>(i);
      if ((address >> 16) != upper) {
        upper = address >> 16;
        const uint8_t ext[2] = {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)};
        append_record(out, 0x04, 0, ext, 2);
      }
      // A record never crosses a 64 KiB boundary.
      size_t room = 0x10000 - (address & 0xFFFF);
      // For example, address 0x1FFF8 with 100 bytes left gives room 8, so n is 8; the next
      // address, 0x20000, triggers a type-04 record with data 00 02.
      size_t n = std::min({size_t{16}, block.bytes.size() - i, room});
      append_record(out, 0x00, static_cast<uint16_t>(address), block.bytes.data() + i, n);
      i += n;
    }
  }
  append_record(out, 0x01, 0, nullptr, 0);
  return out;
}

HexImage read_intel_hex(std::string_view text) {
  auto fail = [](int line, const std::string& what) {
    return HexError(line, "line " + std::to_string(line) + ": " + what);
  };
  HexImage image;
  uint32_t base = 0;
  int line_number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty()) continue;
    if (line[0] != ':') throw fail(line_number, "a record starts with ':'");
    line.remove_prefix(1);
    // Five bytes is the least a record has: count, two address bytes, type and checksum.
    if (line.size() % 2 != 0 || line.size() < 10) throw fail(line_number, "malformed record");
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < line.size(); i += 2) {
      int hi = hex_digit(line[i]), lo = hex_digit(line[i + 1]);
      if (hi < 0 || lo < 0) throw fail(line_number, "not a hexadecimal digit");
      bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    size_t count = bytes[0];
    if (bytes.size() != count + 5) throw fail(line_number, "byte count does not match the record");
    unsigned sum = 0;
    for (uint8_t b : bytes) sum += b;
    // Every byte, checksum included, must sum to 0 modulo 256.
    if ((sum & 0xFF) != 0) throw fail(line_number, "checksum mismatch");
    uint16_t address = static_cast<uint16_t>(bytes[1] << 8 | bytes[2]);
    const uint8_t* data = bytes.data() + 4;
    switch (bytes[3]) {
      case 0x00:
        // Offsets add past 0xFFFF without wrapping within the segment, and a later record
        // overwrites bytes at the same address.
        for (size_t i = 0; i < count; ++i) image[base + address + static_cast<uint32_t>(i)] = data[i];
        break;
      case 0x01:
        return image;
      case 0x02:
      case 0x04:
        if (count != 2) throw fail(line_number, "address record needs two bytes");
        // Type 02 scales by 16 and type 04 by 65536: 02 with 12 34 gives 0x12340, and 04 with 00
        // 02 gives 0x20000.
        base = static_cast<uint32_t>(data[0] << 8 | data[1]) << (bytes[3] == 0x04 ? 16 : 4);
        break;
      case 0x03:
      // Start-address records carry nothing for the image.
      case 0x05:
        break;
      default:
        throw fail(line_number, "unknown record type " + std::to_string(bytes[3]));
    }
  }
  // Text that ends without a type-01 record fails even if its data was valid.
  throw HexError(0, "no end record");
}

HexImage read_intel_hex_file(const std::string& path) {
  const fileread::FileRead read = fileread::read_file(path, kMaxHexFileBytes);
  if (!read.ok()) throw HexError(0, read.failure(path, "the Intel HEX text of a 64 MiB memory takes"));
  try {
    return read_intel_hex(read.bytes);
  } catch (const HexError& e) {
    throw HexError(e.line(), path + ": " + e.what());
  }
}

std::vector<HexDifference> differences(const HexImage& expected, const HexImage& actual, size_t limit) {
  std::vector<HexDifference> out;
  // Only addresses in expected are checked, so extra bytes in actual are never reported; a limit
  // of 0 gives an empty result.
  for (const auto& [address, byte] : expected) {
    if (out.size() >= limit) break;
    auto it = actual.find(address);
    if (it == actual.end()) {
      // -1 marks a byte that actual lacks.
      out.push_back({address, byte, -1});
    } else if (it->second != byte) {
      out.push_back({address, byte, it->second});
    }
  }
  return out;
}

}  // namespace sim
