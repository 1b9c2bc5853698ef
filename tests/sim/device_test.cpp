/*
 * Drives the simulated device with raw 64-byte command reports and checks what comes back. For
 * each command it checks that one report or none is returned, what the device keeps in memory, the
 * Intel HEX dump it writes, and what each configured fault changes. Configs come from
 * sim::parse_args, so tests pass --region, --preset and --fault strings the same way the simulator
 * takes them. The table tests fix exact reply bytes. The family and overlap tests program and read
 * back whole regions as a host would, then hold the dump and the memory blocks to what the reads
 * returned.
 */
#include <sim/device.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;
using sim::Config;
using sim::Device;

// Builds a command report with the command in byte 0, the address least significant byte first in
// bytes 1 to 4, the count in byte 5, and zeros elsewhere; for example address 0x1038 gives 38 10
// 00 00.
Bytes packet(uint8_t command, uint32_t address = 0, uint8_t count = 0) {
  Bytes p(64, 0);
  p[0] = command;
  for (int i = 0; i < 4; ++i) p[1 + i] = static_cast<uint8_t>(address >> (8 * i));
  p[5] = count;
  return p;
}

// A PROGRAM_DEVICE packet as the host builds it: data right-aligned to byte 63.
Bytes program(uint32_t address, const Bytes& data) {
  Bytes p = packet(sim::kProgramDevice, address, static_cast<uint8_t>(data.size()));
  // The data ends at byte 63: two bytes of data set the count to 2 and sit at bytes 62 and 63.
  std::copy(data.begin(), data.end(), p.end() - static_cast<long>(data.size()));
  return p;
}

// Joins header and entry parts in order and pads the result to a full 64-byte report.
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  out.resize(64, 0);
  return out;
}

// Each fault becomes a --fault pair after the extra arguments; only the parsed config is kept.
Config with_faults(std::vector<std::string> faults, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = std::move(extra);
  for (auto& f : faults) {
    args.push_back("--fault");
    args.push_back(f);
  }
  return sim::parse_args(args).config;
}

struct ReplyCase {
  const char* name;
  std::vector<std::string> args;
  Bytes command;
  std::optional<Bytes> reply;  // nullopt: the device answers nothing
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class DeviceReplyTest : public testing::TestWithParam<ReplyCase> {};

TEST_P(DeviceReplyTest, AnswersEachCommandWithOneReportOrNone) {
  const auto& c = GetParam();
  Device device(sim::parse_args(c.args).config);

  auto response = device.handle(c.command);

  if (!c.reply) {
    EXPECT_TRUE(response.reports.empty());
  } else {
    ASSERT_EQ(response.reports.size(), 1u);
    EXPECT_EQ(response.reports[0], *c.reply);
  }
}

// Expected GET_DATA reply: the command, address and count echoed in the header, and count bytes of
// value right-aligned to byte 63, with zeros in between.
Bytes get_data_reply(uint32_t address, uint8_t count, uint8_t value) {
  Bytes r = packet(sim::kGetData, address, count);
  std::fill(r.end() - count, r.end(), value);
  return r;
}

// --region takes type:address:size, as the six-region reply shows. The default reply lists type 1
// at 0x1000 with 0x7000 addresses and type 3 at 0x300000 with 14. family2 lists 0x400 with 0x5400,
// a type 2 region at 0x7FFE00 with 2, and 0xF80000 with 12. Unprogrammed reads give 0xFF inside a
// region and 0x00 outside every region. A count over 58 is answered with 58 bytes.
INSTANTIATE_TEST_SUITE_P(
    Commands, DeviceReplyTest,
    testing::Values(
        ReplyCase{"query_default",
                  {},
                  packet(sim::kQueryDevice),
                  concat({{0x02, 0x38, 0x01},
                          {0x01, 0x00, 0x10, 0x00, 0x00, 0x00, 0x70, 0x00, 0x00},
                          {0x03, 0x00, 0x00, 0x30, 0x00, 0x0E, 0x00, 0x00, 0x00},
                          {0xFF}})},
        ReplyCase{"query_family2",
                  {"--preset", "family2"},
                  packet(sim::kQueryDevice),
                  concat({{0x02, 0x38, 0x02},
                          {0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x54, 0x00, 0x00},
                          {0x02, 0x00, 0xFE, 0x7F, 0x00, 0x00, 0x02, 0x00, 0x00},
                          {0x03, 0x00, 0x00, 0xF8, 0x00, 0x0C, 0x00, 0x00, 0x00},
                          {0xFF}})},
        // Six regions fill the entry table: no room, and no need, for the end mark.
        ReplyCase{"query_six_regions",
                  {"--region", "1:1:1", "--region", "1:2:1", "--region", "1:3:1", "--region", "1:4:1", "--region",
                   "1:5:1", "--region", "1:6:1", "--bytes-per-packet", "0"},
                  packet(sim::kQueryDevice),
                  concat({{0x02, 0x00, 0x01},
                          {1, 1, 0, 0, 0, 1, 0, 0, 0},
                          {1, 2, 0, 0, 0, 1, 0, 0, 0},
                          {1, 3, 0, 0, 0, 1, 0, 0, 0},
                          {1, 4, 0, 0, 0, 1, 0, 0, 0},
                          {1, 5, 0, 0, 0, 1, 0, 0, 0},
                          {1, 6, 0, 0, 0, 1, 0, 0, 0}})},
        ReplyCase{"get_data_right_aligned", {}, packet(sim::kGetData, 0x1000, 4), get_data_reply(0x1000, 4, 0xFF)},
        ReplyCase{"get_data_full", {}, packet(sim::kGetData, 0x1038, 58), get_data_reply(0x1038, 58, 0xFF)},
        ReplyCase{"get_data_outside_reads_zero", {}, packet(sim::kGetData, 0x10, 3), get_data_reply(0x10, 3, 0x00)},
        ReplyCase{"get_data_over_58_is_cut", {}, packet(sim::kGetData, 0x1000, 60), get_data_reply(0x1000, 58, 0xFF)},
        ReplyCase{"erase_is_silent", {}, packet(sim::kEraseDevice), std::nullopt},
        ReplyCase{"program_is_silent", {}, program(0x1000, {1, 2}), std::nullopt},
        ReplyCase{"complete_is_silent", {}, packet(sim::kProgramComplete), std::nullopt},
        ReplyCase{"reset_is_silent", {}, packet(sim::kResetDevice), std::nullopt},
        ReplyCase{"unknown_is_ignored", {}, packet(0x33), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceTest, ShortCommandReadsAsPaddedWithZeros) {
  Device device(Config{});
  // A one-byte report is read as if the other 63 bytes were zero, so the query still gets its full
  // reply, with 56 in byte 1.
  auto response = device.handle(Bytes{sim::kQueryDevice});
  ASSERT_EQ(response.reports.size(), 1u);
  EXPECT_EQ(response.reports[0][1], 56);
}

TEST(DeviceTest, EraseClearsProgramMemoryOnlyAndKeepsTheDeviceBusy) {
  Config config;
  config.erase_ms = 123;
  Device device(config);
  // HexImage maps byte addresses to values; 0x7FFF is the last program byte, since 0x1000 + 0x7000
  // - 1 = 0x7FFF.
  sim::HexImage fill{{0x1000, 0x11}, {0x7FFF, 0x22}, {0x300000, 0x33}};
  device.fill(fill);

  auto response = device.handle(packet(sim::kEraseDevice));

  // The erase reply carries the configured erase time as busy_ms. The 0x7000-byte program block
  // goes back to 0xFF, while the config block keeps its 0x33.
  EXPECT_EQ(response.busy_ms, 123u);
  auto blocks = device.memory();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].bytes, Bytes(0x7000, 0xFF));
  EXPECT_EQ(blocks[1].bytes[0], 0x33);
}

TEST(DeviceTest, ProgramStoresOnlyTheRightAlignedCountBytes) {
  Device device(Config{});
  Bytes p = program(0x1000, {0xA1, 0xA2, 0xA3});
  std::fill(p.begin() + 6, p.end() - 3, 0xEE);  // not data: must not be stored

  device.handle(p);

  auto reply = device.handle(packet(sim::kGetData, 0x1000, 4)).reports.at(0);
  // Only A1 to A3 land, at 0x1000 to 0x1002, and 0x1003 still reads 0xFF, so none of the 0xEE
  // filler was stored.
  EXPECT_EQ(Bytes(reply.end() - 4, reply.end()), (Bytes{0xA1, 0xA2, 0xA3, 0xFF}));
}

TEST(DeviceTest, WritesOutsideEveryRegionAreIgnoredAndCounted) {
  Device device(Config{});
  device.handle(program(0x0, {1, 2, 3, 4}));
  device.handle(program(0x7FFE, {5, 6, 7, 8}));  // two in, two past the end
  Bytes too_long = packet(sim::kProgramDevice, 0x1000, 59);
  std::fill(too_long.begin() + 6, too_long.end(), 9);
  device.handle(too_long);  // count above 58: ignored whole
  // The 4 bytes at address 0 and the 2 bytes past 0x7FFF make 6. The count-59 packet adds nothing
  // to the count and stores nothing, so byte 0x1000 stays 0xFF. Index 0x6FFE is 0x7FFE - 0x1000.
  EXPECT_EQ(device.ignored_bytes(), 6u);
  auto blocks = device.memory();
  EXPECT_EQ(blocks[0].bytes[0], 0xFF);
  EXPECT_EQ(blocks[0].bytes[0x6FFE], 5);
  EXPECT_EQ(blocks[0].bytes[0x6FFF], 6);
}

struct FamilyCase {
  const char* name;
  sim::Preset preset;
};

void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.name; }

class DeviceFamilyTest : public testing::TestWithParam<FamilyCase> {};

// Erase, program every program region the way the host does, read it all back.
TEST_P(DeviceFamilyTest, ErasedProgrammedMemoryReadsBack) {
  Config config = sim::preset(GetParam().preset);
  const unsigned bpa = config.bytes_per_address();
  Device device(config);
  sim::HexImage config_fill;
  for (const auto& r : config.regions) {
    // Marks the first byte of each config region at its byte address, address × bytes per address,
    // so the end of the test can show that erasing and programming left it alone.
    if (r.type == sim::kConfigRegion) config_fill[r.address * bpa] = 0x12;
  }
  device.fill(config_fill);
  device.handle(packet(sim::kEraseDevice));

  // Whole packets of bytes_per_packet rounded down to whole addresses.
  const unsigned per_packet = config.bytes_per_packet / bpa * bpa;
  // The value is derived from the byte's offset in the region, so neighbouring bytes differ and
  // misplaced data shows up on read-back.
  auto pattern = [](uint64_t offset) { return static_cast<uint8_t>(offset * 7 + offset / 251); };
  for (const auto& r : config.regions) {
    if (r.type == sim::kConfigRegion) continue;
    const uint64_t bytes = uint64_t{r.size} * bpa;
    for (uint64_t off = 0; off < bytes; off += per_packet) {
      Bytes data;
      for (uint64_t j = off; j < std::min(bytes, off + per_packet); ++j) data.push_back(pattern(j));
      // The address advances by the bytes sent divided by bytes per address; per_packet is a whole
      // number of addresses, so off / bpa is exact for every packet.
      EXPECT_TRUE(device.handle(program(static_cast<uint32_t>(r.address + off / bpa), data)).reports.empty());
    }
    device.handle(packet(sim::kProgramComplete));
  }

  for (const auto& r : config.regions) {
    if (r.type == sim::kConfigRegion) continue;
    const uint64_t bytes = uint64_t{r.size} * bpa;
    for (uint64_t off = 0; off < bytes; off += per_packet) {
      // The last read of a region asks only for the bytes left, and the reply is checked
      // right-aligned from byte 64 - count.
      const uint8_t count = static_cast<uint8_t>(std::min<uint64_t>(per_packet, bytes - off));
      const uint32_t address = static_cast<uint32_t>(r.address + off / bpa);
      auto reply = device.handle(packet(sim::kGetData, address, count)).reports.at(0);
      ASSERT_EQ(reply[0], sim::kGetData);
      ASSERT_EQ(reply[5], count);
      for (unsigned j = 0; j < count; ++j) ASSERT_EQ(reply[64 - count + j], pattern(off + j)) << address;
    }
  }
  for (const auto& block : device.memory()) {
    // The block at the last region's byte address is treated as the configuration region: its
    // marked first byte survives and the next byte reads 0xFF.
    if (block.address == config.regions.back().address * bpa) {
      EXPECT_EQ(block.bytes[0], 0x12);  // the configuration region was left alone
      EXPECT_EQ(block.bytes[1], 0xFF);
    }
  }
  // No programmed byte fell outside a region.
  EXPECT_EQ(device.ignored_bytes(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Presets, DeviceFamilyTest,
                         testing::Values(FamilyCase{"family1", sim::Preset::family1},
                                         FamilyCase{"family2", sim::Preset::family2},
                                         FamilyCase{"family3", sim::Preset::family3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceTest, FamilyTwoPlacesTwoBytesPerAddressInTheDump) {
  Device device(sim::preset(sim::Preset::family2));
  // Address 0x401 at two bytes per address is byte address 0x802, so the four bytes fill 0x802 to
  // 0x805 while 0x800 keeps 0xFF. Byte 0x1DFFFFF lies between the regions and is absent from the
  // dump.
  device.handle(program(0x401, {0xAA, 0xBB, 0xCC, 0xDD}));
  sim::HexImage dump = sim::read_intel_hex(device.intel_hex());
  EXPECT_EQ(dump.at(0x802), 0xAA);
  EXPECT_EQ(dump.at(0x805), 0xDD);
  EXPECT_EQ(dump.at(0x800), 0xFF);
  EXPECT_EQ(dump.count(0xF00000 * 2 - 1), 0u);
}

Bytes read_back(Device& d, uint32_t address, uint8_t count) {
  return d.handle(packet(sim::kGetData, address, count)).reports.at(0);
}

// Regions that overlap: a read reaches the first region that holds the
// address, and the dump must show the same bytes, each address once.
struct OverlapCase {
  const char* name;
  std::vector<std::string> args;
  uint32_t from, to;      // device addresses programmed, across the overlap
  size_t bytes_in_total;  // byte addresses the regions cover together
};

void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

// The data bytes of every data record: an address written twice counts twice.
size_t data_bytes(const std::string& hex) {
  size_t total = 0;
  for (size_t at = hex.find(':'); at != std::string::npos; at = hex.find(':', at + 1)) {
    // An Intel HEX record reads :LLAAAATT; characters 7 and 8 after the colon hold the record
    // type, 00 for data, and characters 1 and 2 hold the data byte count in hex.
    if (hex.compare(at + 7, 2, "00") == 0) total += std::stoul(hex.substr(at + 1, 2), nullptr, 16);
  }
  return total;
}

class DeviceOverlapTest : public testing::TestWithParam<OverlapCase> {};

TEST_P(DeviceOverlapTest, DumpShowsWhatReadsAnswer) {
  const OverlapCase& c = GetParam();
  const Config config = sim::parse_args(c.args).config;
  const unsigned bpa = config.bytes_per_address();
  Device device(config);
  auto pattern = [](uint64_t byte_address) { return static_cast<uint8_t>(byte_address * 7 + byte_address / 251); };
  // Programs from..to in packets of 28 / bpa addresses, with the last one cut at to; each byte
  // gets the pattern of its byte address.
  for (uint32_t a = c.from; a < c.to; a += 28 / bpa) {
    Bytes data;
    for (uint64_t b = uint64_t{a} * bpa; b < uint64_t{std::min(c.to, a + 28 / bpa)} * bpa; ++b)
      data.push_back(pattern(b));
    device.handle(program(a, data));
  }

  sim::HexImage reads;
  for (const auto& r : config.regions) {
    // Reads every region whole, 28 bytes at a time. An overlapped address is read once per region
    // under the same byte address, so reads ends up holding each covered byte once.
    for (uint32_t a = r.address; a < r.address + r.size; a += 28 / bpa) {
      const auto count = static_cast<uint8_t>(std::min(28u, (r.address + r.size - a) * bpa));
      const Bytes reply = read_back(device, a, count);
      for (unsigned j = 0; j < count; ++j) reads[a * bpa + j] = reply[64 - count + j];
    }
  }
  for (uint64_t b = uint64_t{c.from} * bpa; b < uint64_t{c.to} * bpa; ++b) ASSERT_EQ(reads.at(b), pattern(b)) << b;
  EXPECT_EQ(reads.size(), c.bytes_in_total);

  const std::string text = device.intel_hex();
  // The dump's data bytes must equal the covered bytes, so writing an overlapped address in two
  // records would overcount.
  EXPECT_EQ(data_bytes(text), c.bytes_in_total);
  const sim::HexImage dump = sim::read_intel_hex(text);
  const auto wrong = sim::differences(reads, dump, 1);
  // gtest evaluates the streamed message only when the check fails, so wrong[0] is read only when
  // there is a difference.
  EXPECT_TRUE(wrong.empty()) << "byte address 0x" << std::hex << wrong[0].address << ": dump " << wrong[0].actual
                             << ", read " << int{wrong[0].expected};
  // Every block, including a later region's block over an overlap, must hold what reads return at
  // those addresses.
  for (const auto& block : device.memory()) {
    for (size_t k = 0; k < block.bytes.size(); ++k)
      ASSERT_EQ(block.bytes[k], reads.at(block.address + k)) << block.address + k;
  }
}

// inside covers 0x1000 to 0x8000, which is 0x7000 addresses. across_the_end spans 0x1000 to
// 0x2800, which is 0x1800. two_bytes_per_address spans 0x400 to 0x580, which is 0x180 addresses or
// 0x300 bytes.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DeviceOverlapTest,
    testing::Values(
        OverlapCase{"inside", {"--region", "1:0x1000:0x7000", "--region", "1:0x2000:0x1000"}, 0x1FF0, 0x3010, 0x7000},
        OverlapCase{
            "across_the_end", {"--region", "1:0x1000:0x1000", "--region", "3:0x1800:0x1000"}, 0x17F0, 0x2010, 0x1800},
        OverlapCase{
            "across_the_start", {"--region", "1:0x1800:0x1000", "--region", "1:0x1000:0x1000"}, 0x17F0, 0x2010, 0x1800},
        OverlapCase{"two_bytes_per_address",
                    {"--preset", "family2", "--region", "1:0x400:0x100", "--region", "2:0x480:0x100"},
                    0x470,
                    0x510,
                    0x300},
        // A third region across where the first two overlap: there its block shows the first one's bytes.
        OverlapCase{"three_deep",
                    {"--region", "1:0x1000:0x1000", "--region", "1:0x1800:0x1000", "--region", "1:0x1400:0x1000"},
                    0x17F0,
                    0x2010,
                    0x1800}),
    [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
  const char* name;
  std::vector<std::string> faults;
  std::function<void(Device&)> check;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class DeviceFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(DeviceFaultTest, ShowsTheFault) {
  Device device(with_faults(GetParam().faults));
  GetParam().check(device);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DeviceFaultTest,
    testing::Values(
        FaultCase{"no_query_reply",
                  {"no-query-reply"},
                  [](Device& d) {
                    EXPECT_TRUE(d.handle(packet(sim::kQueryDevice)).reports.empty());
                    // Only the query is silenced; GET_DATA still answers.
                    EXPECT_EQ(d.handle(packet(sim::kGetData, 0x1000, 1)).reports.size(), 1u);
                  }},
        FaultCase{"wrong_command",
                  {"wrong-command=7"},
                  [](Device& d) {
                    auto reply = d.handle(packet(sim::kQueryDevice)).reports.at(0);
                    // wrong-command replaces byte 0 of every reply, the GET_DATA reply included,
                    // and leaves the other bytes as they were.
                    EXPECT_EQ(reply[0], 7);
                    EXPECT_EQ(reply[1], 56);
                    EXPECT_EQ(read_back(d, 0x1000, 1)[0], 7);
                  }},
        FaultCase{"unknown_family",
                  {"unknown-family=9"},
                  [](Device& d) {
                    auto reply = d.handle(packet(sim::kQueryDevice)).reports.at(0);
                    EXPECT_EQ(reply[2], 9);
                    // Byte 3 is still the first entry's type, 1, so only the family byte changed.
                    EXPECT_EQ(reply[3], 1);  // the regions are still listed
                  }},
        FaultCase{"stuck_low_bit",
                  {"stuck-bit=0x1010:3"},
                  [](Device& d) {
                    // Bit 3 of the byte at 0x1010 always reads 0: 0xFF reads as 0xF7 before any
                    // write, after programming 0xFF, and after erase.
                    EXPECT_EQ(read_back(d, 0x1010, 1)[63], 0xF7);  // shows from the start
                    d.handle(program(0x100F, {0xFF, 0xFF, 0xFF}));
                    Bytes expected = get_data_reply(0x100F, 3, 0xFF);
                    // Reading 3 bytes from 0x100F puts 0x100F, 0x1010 and 0x1011 at bytes 61, 62
                    // and 63, so the stuck byte sits at 62.
                    expected[62] = 0xF7;
                    EXPECT_EQ(read_back(d, 0x100F, 3), expected);
                    d.handle(packet(sim::kEraseDevice));
                    EXPECT_EQ(read_back(d, 0x1010, 1)[63], 0xF7);
                  }},
        FaultCase{"stuck_high_bit",
                  {"stuck-bit=0x1010:0:1"},
                  [](Device& d) {
                    // A third field of 1 holds the bit set: bit 0 reads 1 although 0x00 was
                    // written.
                    d.handle(program(0x1010, {0x00}));
                    EXPECT_EQ(read_back(d, 0x1010, 1)[63], 0x01);
                  }},
        FaultCase{"silent_after",
                  {"silent-after=2"},
                  [](Device& d) {
                    EXPECT_EQ(d.handle(packet(sim::kQueryDevice)).reports.size(), 1u);
                    d.handle(program(0x1000, {0x00}));
                    // The query and the first program are the two commands handled; from the third
                    // on nothing is answered or stored, as the bytes at 0x1000 and 0x1001 show.
                    EXPECT_TRUE(d.handle(packet(sim::kQueryDevice)).reports.empty());
                    d.handle(program(0x1001, {0x00}));  // not stored either
                    EXPECT_TRUE(d.handle(packet(sim::kGetData, 0x1000, 2)).reports.empty());
                    EXPECT_EQ(d.memory()[0].bytes[0], 0x00);
                    EXPECT_EQ(d.memory()[0].bytes[1], 0xFF);
                  }},
        FaultCase{"remove_after",
                  {"remove-after=2"},
                  [](Device& d) {
                    EXPECT_FALSE(d.on_connect().leave);
                    EXPECT_FALSE(d.handle(packet(sim::kQueryDevice)).leave);
                    // Neither the connect nor the first command sets leave; the second command is
                    // still answered and sets it.
                    auto second = d.handle(packet(sim::kQueryDevice));
                    EXPECT_EQ(second.reports.size(), 1u);  // answered, then gone
                    EXPECT_TRUE(second.leave);
                  }},
        FaultCase{"unsolicited_after",
                  {"unsolicited=1"},
                  [](Device& d) {
                    EXPECT_TRUE(d.on_connect().reports.empty());
                    // With unsolicited=1, one report of 64 × 0x5A comes with the first command,
                    // even one that has no reply of its own, and never again.
                    auto first = d.handle(packet(sim::kProgramComplete));
                    ASSERT_EQ(first.reports.size(), 1u);
                    EXPECT_EQ(first.reports[0], Bytes(64, 0x5A));
                    EXPECT_TRUE(d.handle(packet(sim::kProgramComplete)).reports.empty());
                  }},
        FaultCase{
            "unsolicited_on_connect", {"unsolicited"}, [](Device& d) { EXPECT_EQ(d.on_connect().reports.size(), 1u); }},
        FaultCase{"short_report",
                  {"short-report=40"},
                  [](Device& d) {
                    // short-report cuts the GET_DATA reply to 40 bytes but leaves the query reply
                    // at 64.
                    EXPECT_EQ(read_back(d, 0x1000, 58).size(), 40u);
                    EXPECT_EQ(d.handle(packet(sim::kQueryDevice)).reports.at(0).size(), 64u);
                  }},
        FaultCase{"get_data_count",
                  {"get-data-count=60"},
                  [](Device& d) {
                    d.handle(program(0x1000, {0x42}));
                    auto reply = read_back(d, 0x1000, 1);
                    // The count byte claims 60, while the data is still the one byte asked for, at
                    // byte 63.
                    EXPECT_EQ(reply[5], 60);
                    EXPECT_EQ(reply[63], 0x42);
                  }},
        FaultCase{"get_data_address",
                  {"get-data-address=-16"},
                  [](Device& d) {
                    d.handle(program(0x1010, {0x42}));
                    auto reply = read_back(d, 0x1010, 1);
                    // Bytes 1 and 2 read 0x1000, the requested 0x1010 less 16, yet the data at
                    // byte 63 is that of 0x1010.
                    EXPECT_EQ(reply[1], 0x00);
                    EXPECT_EQ(reply[2], 0x10);
                    EXPECT_EQ(reply[63], 0x42);  // the data of the asked address
                  }},
        FaultCase{"claim_size",
                  {"claim-size=0x7FFFFFF0"},
                  [](Device& d) {
                    auto reply = d.handle(packet(sim::kQueryDevice)).reports.at(0);
                    // Size fields sit at bytes 8 and 17, five bytes into the nine-byte entries
                    // that start at 3 and 12; both claim 0x7FFFFFF0, and the end mark stays at
                    // byte 21.
                    for (size_t at : {size_t{8}, size_t{17}}) {
                      EXPECT_EQ(Bytes(reply.begin() + at, reply.begin() + at + 4), (Bytes{0xF0, 0xFF, 0xFF, 0x7F}));
                    }
                    EXPECT_EQ(reply[21], 0xFF);
                    // The memory is the configured one.
                    EXPECT_EQ(d.memory()[0].bytes.size(), 0x7000u);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
