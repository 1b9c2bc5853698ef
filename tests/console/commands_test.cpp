// The console's command buttons over a simulated bootloader: the packets
// they send, the hex they show, the module data Query Device sets, and the
// replies they refuse without quitting.
#include <ostream>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_run.h"
#include "protocol/module.h"

namespace {

using consoletest::ConsoleRun;
using consoletest::HexOf;

// A 64-byte report with only the command byte set, e.g. Packet(0x02) is 02 followed by 63 zero
// bytes; this is the shape of a command that carries no address or data.
std::vector<uint8_t> Packet(uint8_t command) {
  std::vector<uint8_t> p(64, 0);
  p[0] = command;
  return p;
}

// The bytes of a hex text as the console shows it.
std::vector<uint8_t> FromHex(const std::string& hex) {
  // Reads two hex digits per byte, e.g. "0A1F" gives {0x0A, 0x1F}. A trailing odd digit is dropped
  // by the loop bound, and an empty text gives no bytes.
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// The family1 preset with only the packet size changed, so the size Query Device reports, and that
// Read and Write then use, is the one given.
sim::Config WithPacketSize(uint8_t bytes_per_packet) {
  sim::Config c = sim::preset(sim::Preset::family1);
  c.bytes_per_packet = bytes_per_packet;
  return c;
}

// Query Device is PushButton2 and sends the bare 0x02 packet. A second query appends the same
// regions again instead of replacing them, and neither query ends the session.
TEST(ConsoleQueryDeviceTest, SetsTheDeviceDataAndAppendsTheRegionsEachTime) {
  ConsoleRun r;
  ASSERT_TRUE(r.open());
  ASSERT_TRUE(r.command("PushButton2"));
  EXPECT_EQ(r.last_sent(), Packet(0x02));
  EXPECT_EQ(r.console().Versendet().Text().utf8(), HexOf(Packet(0x02)));
  const std::vector<uint8_t> reply = FromHex(r.console().Empfangen().Text().utf8());
  ASSERT_EQ(reply.size(), 64u);
  EXPECT_EQ(reply[0], 0x02);
  EXPECT_EQ(r.messages(), std::vector<std::string>{"BytesPerPacket: 56\nDeviceFamily: 1\nbytesPerAddress: 1"});
  EXPECT_EQ(HID::BytesPerPacket, 56);
  EXPECT_EQ(HID::DeviceFamily, 1);
  // The count after one query is kept so the second query can be checked to have doubled it: 2
  // becomes 4.
  const int32_t regions = HID::memoryRegionsDetected;
  EXPECT_EQ(regions, 2);

  ASSERT_TRUE(r.command("PushButton2"));
  EXPECT_EQ(HID::memoryRegionsDetected, 2 * regions);
  EXPECT_EQ(HID::MemoryRegions.size(), size_t(2 * regions));
  EXPECT_FALSE(r.session().finished());
}

TEST(ConsoleQueryDeviceTest, ListsTheRegionsOnlyAfterItsMessageBoxIsClosed) {
  ConsoleRun r(sim::preset(sim::Preset::family1), apptest::MessageBoxes::LeftToTheTest);
  ASSERT_TRUE(r.open());
  ASSERT_TRUE(r.press("PushButton2"));
  // The session is driven until the query's message box is pending; the box is left open at that
  // point.
  ASSERT_TRUE(r.session().run_until([&] { return r.session().message_box().has_value(); }));
  EXPECT_EQ(*r.session().message_box(), "BytesPerPacket: 56\nDeviceFamily: 1\nbytesPerAddress: 1");
  // While the box is still open, no region has been read yet.
  EXPECT_EQ(HID::memoryRegionsDetected, 0);
  EXPECT_TRUE(HID::MemoryRegions.empty());
  ASSERT_TRUE(r.session().answer_message_box());
  EXPECT_EQ(HID::memoryRegionsDetected, 2);
  EXPECT_EQ(HID::MemoryRegions.size(), 2u);
}

TEST(ConsoleQueryDeviceTest, UnknownFamilyAddsALineAndKeepsBytesPerAddress) {
  sim::Config c = sim::preset(sim::Preset::family1);
  c.faults.unknown_family = 5;
  ConsoleRun r(c);
  ASSERT_TRUE(r.open());
  // This is set after open, so the check below shows that a query naming an unknown family leaves
  // the earlier value in place.
  HID::bytesPerAddress = 2;  // left from an earlier device
  ASSERT_TRUE(r.command("PushButton2"));
  EXPECT_EQ(r.messages(),
            std::vector<std::string>{"BytesPerPacket: 56\nDeviceFamily: 5\nUnbekanntes Gerät: 5\nbytesPerAddress: 2"});
  EXPECT_EQ(HID::BytesPerPacket, 56);
  EXPECT_EQ(HID::DeviceFamily, 5);
  EXPECT_EQ(HID::bytesPerAddress, 2);
  // The regions are read all the same.
  EXPECT_EQ(HID::memoryRegionsDetected, int32_t(c.regions.size()));
}

// A reply whose regions would need gigabytes of image is refused as in the
// update, and the console stays usable.
TEST(ConsoleQueryDeviceTest, ClaimedRegionsPastTheLimitAreRefused) {
  sim::Config c = sim::preset(sim::Preset::family1);
  c.faults.claim_size = 0x7FFFFFF0;
  ConsoleRun r(c);
  ASSERT_TRUE(r.open());
  ASSERT_TRUE(r.command("PushButton2"));
  // The device data are still shown in the first box; the regions alone are refused, in a second
  // box.
  EXPECT_EQ(r.messages(), (std::vector<std::string>{"BytesPerPacket: 56\nDeviceFamily: 1\nbytesPerAddress: 1",
                                                    "Unbrauchbare Speicherbereiche vom Gerät."}));
  // The refusal keeps no part of the regions.
  EXPECT_EQ(HID::memoryRegionsDetected, 0);
  EXPECT_TRUE(HID::MemoryRegions.empty());
  EXPECT_FALSE(r.session().finished());
}

TEST(ConsoleQueryDeviceTest, WrongAnswerChangesNoDeviceData) {
  sim::Config c = sim::preset(sim::Preset::family1);
  c.faults.wrong_command = 9;
  ConsoleRun r(c);
  ASSERT_TRUE(r.open());
  ASSERT_TRUE(r.command("PushButton2"));
  // The reply's command byte, here 9, follows the message after a blank line.
  EXPECT_EQ(r.messages(), std::vector<std::string>{"Falsche Antwort vom Gerät.\n\n9"});
  // A reply with the wrong command sets no device data, so the packet size stays 0.
  EXPECT_EQ(HID::BytesPerPacket, 0);
  EXPECT_EQ(HID::memoryRegionsDetected, 0);
  // The wrong reply is still shown in the received field.
  EXPECT_EQ(r.console().Empfangen().Text().utf8().substr(0, 2), "09");
  EXPECT_FALSE(r.session().finished());
}

TEST(ConsoleQueryDeviceTest, SilentDeviceEndsTheWaitWithAMessage) {
  sim::Config c = sim::preset(sim::Preset::family1);
  c.faults.no_query_reply = true;
  ConsoleRun r(c);
  ASSERT_TRUE(r.open());
  ASSERT_TRUE(r.command("PushButton2"));
  EXPECT_EQ(r.messages(), std::vector<std::string>{"Keine Antwort vom Gerät."});
  // The sent packet stays shown although nothing came back.
  EXPECT_EQ(r.console().Versendet().Text().utf8(), HexOf(Packet(0x02)));
  EXPECT_EQ(r.console().Empfangen().Text().utf8(), "");
  // The console stays usable.
  ASSERT_TRUE(r.command("PushButton5"));
  // PushButton5 sends the 0x06 packet, as the plain-command cases below check.
  EXPECT_EQ(r.last_sent(), Packet(0x06));
}

TEST(ConsoleQueryDeviceTest, ConsoleClosedWhileWaitingEndsTheWaitSafely) {
  sim::Config c = sim::preset(sim::Preset::family1);
  c.faults.no_query_reply = true;
  ConsoleRun r(c);
  ASSERT_TRUE(r.open());
  // Unlike command, press returns while the query is still waiting, as the empty message list
  // confirms.
  ASSERT_TRUE(r.press("PushButton2"));
  ASSERT_TRUE(r.messages().empty());  // still waiting
  ASSERT_TRUE(r.session().close("ConsoleWindow"));
  // A predicate that is never true makes the session run for the whole two minutes.
  r.session().run_until([] { return false; }, std::chrono::minutes(2));
  EXPECT_FALSE(r.session().finished());
  EXPECT_EQ(r.messages(), std::vector<std::string>{"Keine Antwort vom Gerät."});
  EXPECT_FALSE(r.session().window("ConsoleWindow"));
}

// The text typed into the address field and the value it must yield. PrintTo names each case by
// its text in the test output.
struct AddressCase {
  friend void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.text; }
  const char* text;
  uint32_t address;
};

class ConsoleReadTest : public testing::TestWithParam<AddressCase> {};

// Read is PushButton3: command 0x07, the address little-endian in bytes 1 to 4, and the queried
// packet size in byte 5.
TEST_P(ConsoleReadTest, AsksForBytesPerPacketAtTheAddressAndShowsReplyBytesFromSix) {
  ConsoleRun r;
  ASSERT_TRUE(r.open());
  // The query comes first, so that the packet size is 56.
  ASSERT_TRUE(r.command("PushButton2"));
  ASSERT_TRUE(r.session().type("ConsoleWindow.iAddress", GetParam().text));
  ASSERT_TRUE(r.command("PushButton3"));
  std::vector<uint8_t> expected = Packet(0x07);
  const uint32_t a = GetParam().address;
  // Little-endian, e.g. 0x1010 gives bytes 10 10 00 00.
  expected[1] = uint8_t(a);
  expected[2] = uint8_t(a >> 8);
  expected[3] = uint8_t(a >> 16);
  expected[4] = uint8_t(a >> 24);
  expected[5] = 56;
  EXPECT_EQ(r.last_sent(), expected);
  EXPECT_EQ(r.console().Versendet().Text().utf8(), HexOf(expected));
  const std::vector<uint8_t> reply = FromHex(r.console().Empfangen().Text().utf8());
  ASSERT_EQ(reply.size(), 64u);
  EXPECT_EQ(reply[0], 0x07);
  // Two bytes in front of the data, then the first 54 data bytes.
  EXPECT_EQ(r.console().output().Text().utf8(), HexOf(reply, 6, 56));
  // The only box is the query's; reading shows none.
  EXPECT_EQ(r.messages().size(), 1u);
}

// Decimal text and "&h" hex text are both accepted, e.g. "&h10" and "16" both give 16.
INSTANTIATE_TEST_SUITE_P(Addresses, ConsoleReadTest,
                         testing::Values(AddressCase{"4096", 4096}, AddressCase{"&h1010", 0x1010},
                                         AddressCase{"&h10", 16}, AddressCase{"16", 16}));

// No query has run here, so the packet-size byte is 0, and the output that held "AB" is emptied.
TEST(ConsoleReadCommandTest, BeforeAnyQueryAsksForNoBytes) {
  ConsoleRun r;
  ASSERT_TRUE(r.open());
  ASSERT_TRUE(r.session().type("ConsoleWindow.output", "AB"));
  ASSERT_TRUE(r.command("PushButton3"));
  EXPECT_EQ(r.last_sent()[5], 0);
  EXPECT_EQ(r.last_sent()[0], 0x07);
  EXPECT_EQ(r.console().output().Text().utf8(), "");
}

// A 20-byte reply is refused with its length. The output keeps its earlier text, while the
// received field shows the 20 bytes that came.
TEST(ConsoleReadCommandTest, ShortReplyIsRefusedAndOutputKept) {
  sim::Config c = sim::preset(sim::Preset::family1);
  c.faults.short_report = 20;
  ConsoleRun r(c);
  ASSERT_TRUE(r.open());
  ASSERT_TRUE(r.command("PushButton2"));
  ASSERT_TRUE(r.session().type("ConsoleWindow.output", "AB"));
  ASSERT_TRUE(r.session().type("ConsoleWindow.iAddress", "&h1000"));
  ASSERT_TRUE(r.command("PushButton3"));
  // The first message is the query's box.
  ASSERT_EQ(r.messages().size(), 2u);
  EXPECT_EQ(r.messages()[1], "Antwort vom Gerät zu kurz.\n\n20");
  EXPECT_EQ(r.console().output().Text().utf8(), "AB");
  EXPECT_EQ(FromHex(r.console().Empfangen().Text().utf8()).size(), 20u);
}

// The unasked report is 64 bytes of 0x5A, that is 90. Query Device takes it as its reply and
// refuses it as a wrong command.
TEST(ConsoleQueryDeviceTest, ReportLeftInTheQueueIsTakenAsTheReply) {
  sim::Config c = sim::preset(sim::Preset::family1);
  c.faults.unsolicited_after = 0;  // one unasked report on connect
  ConsoleRun r(c);
  ASSERT_TRUE(r.open());
  // While the device erases, the unasked report is the only one queued.
  ASSERT_TRUE(r.press("PushButton7"));
  ASSERT_TRUE(r.command("PushButton2"));
  EXPECT_EQ(r.messages(), std::vector<std::string>{"Falsche Antwort vom Gerät.\n\n90"});
  EXPECT_EQ(HID::BytesPerPacket, 0);
  EXPECT_EQ(r.console().Empfangen().Text().utf8(), HexOf(std::vector<uint8_t>(64, 0x5A)));
}

// The packet size the device reports, how many data bytes are typed into the output field, and the
// warning boxes Write must show before sending.
struct WriteCase {
  friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  uint8_t bytes_per_packet;
  size_t data_bytes;
  std::vector<std::string> warnings;
};

class ConsoleWriteTest : public testing::TestWithParam<WriteCase> {};

// Write is PushButton4: command 0x05, address 0x1000 (so byte 2 is 0x10), the packet size in byte
// 5, and the data from byte 6. No reply is read.
TEST_P(ConsoleWriteTest, SendsTheDecodedDataFromByteSixAfterAnyWarnings) {
  const WriteCase& k = GetParam();
  ConsoleRun r(WithPacketSize(k.bytes_per_packet));
  ASSERT_TRUE(r.open());
  ASSERT_TRUE(r.command("PushButton2"));
  std::vector<uint8_t> data(k.data_bytes);
  // The bytes A0, A1, A2 and so on, so that any shift of the data shows in the packet.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(0xA0 + i);
  ASSERT_TRUE(r.session().type("ConsoleWindow.output", HexOf(data)));
  ASSERT_TRUE(r.session().type("ConsoleWindow.iAddress", "&h1000"));
  // The query's box is counted here, so only the boxes from Write are compared.
  const size_t before = r.messages().size();
  ASSERT_TRUE(r.command("PushButton4"));
  EXPECT_EQ(std::vector<std::string>(r.messages().begin() + before, r.messages().end()), k.warnings);

  std::vector<uint8_t> expected = Packet(0x05);
  expected[2] = 0x10;
  expected[5] = k.bytes_per_packet;
  // At most 58 data bytes fit after the six header bytes (64 - 6); shorter data leaves the rest
  // zero.
  for (size_t i = 0; i < data.size() && i < 58; ++i) expected[6 + i] = data[i];
  EXPECT_EQ(r.last_sent(), expected);
  EXPECT_EQ(r.console().Versendet().Text().utf8(), HexOf(expected));
  EXPECT_EQ(r.console().Empfangen().Text().utf8(), "");
}

// Only 58 bytes with a packet size of 58 send without warnings. Ten bytes bring both warnings, and
// 32 bytes with a size of 32 bring the length warning alone; in every case the packet is still
// sent.
INSTANTIATE_TEST_SUITE_P(Lengths, ConsoleWriteTest,
                         testing::Values(WriteCase{"Exact", 58, 58, {}},
                                         WriteCase{
                                             "TooShort", 58, 10, {"Data is too short", "Data is length is wrong"}},
                                         WriteCase{"NotFiftyEight", 32, 32, {"Data is length is wrong"}}),
                         [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// A packet size of 60 exceeds the 58-byte data field, so Read and Write each refuse with a box
// naming 60 and send nothing.
TEST(ConsoleWriteCommandTest, PacketSizeAboveTheDataFieldSendsNothing) {
  ConsoleRun r(WithPacketSize(60));
  ASSERT_TRUE(r.open());
  ASSERT_TRUE(r.command("PushButton2"));
  // Reports sent up to here, the query included, so any later send would raise the count.
  const size_t sent = r.run->link().sent().size();
  ASSERT_TRUE(r.command("PushButton3"));
  ASSERT_TRUE(r.command("PushButton4"));
  EXPECT_EQ(r.run->link().sent().size(), sent);
  EXPECT_EQ(r.console().Versendet().Text().utf8(), "");
  const std::vector<std::string>& m = r.messages();
  ASSERT_GE(m.size(), 3u);
  // The second message is Read's refusal; the last one is Write's.
  EXPECT_EQ(m[1], "Ungültige Paketgröße.\n\n60");
  EXPECT_EQ(m.back(), "Ungültige Paketgröße.\n\n60");
}

struct PlainCase {
  friend void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.button; }
  const char* button;
  uint8_t command;
};

class ConsolePlainCommandTest : public testing::TestWithParam<PlainCase> {};

// Complete and Erase send a bare packet, read no reply, and leave the output field untouched.
TEST_P(ConsolePlainCommandTest, SendsItsPacketAndReadsNoReply) {
  ConsoleRun r;
  ASSERT_TRUE(r.open());
  ASSERT_TRUE(r.command("PushButton2"));
  ASSERT_TRUE(r.session().type("ConsoleWindow.output", "1234"));
  ASSERT_TRUE(r.command(GetParam().button));
  EXPECT_EQ(r.last_sent(), Packet(GetParam().command));
  EXPECT_EQ(r.console().Versendet().Text().utf8(), HexOf(Packet(GetParam().command)));
  EXPECT_EQ(r.console().Empfangen().Text().utf8(), "");
  EXPECT_EQ(r.console().output().Text().utf8(), "1234");
}

INSTANTIATE_TEST_SUITE_P(Commands, ConsolePlainCommandTest,
                         testing::Values(PlainCase{"PushButton5", 0x06}, PlainCase{"PushButton7", 0x04}),
                         [](const testing::TestParamInfo<PlainCase>& info) {
                           // Each case is named after its command: 0x06 is Complete, and the
                           // other, 0x04, is Erase.
                           return info.param.command == 0x06 ? std::string("Complete") : std::string("Erase");
                         });

}  // namespace
