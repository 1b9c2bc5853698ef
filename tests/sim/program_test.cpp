// The bootloader-sim program as other tests and scripts run it.

#include <sim/sim.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <sys/stat.h>
#include <thread>

#include "process_run.h"
#include "bus_folder.h"
#include "planted_name.h"
#include "scratch_dir.h"
#include "sim_process.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The program's command line with `args`.
std::vector<std::string> Command(std::vector<std::string> args) {
  args.insert(args.begin(), BOOTLOADER_SIM);
  return args;
}
// The environment that has it serve in the virtual device folder `dir`.
testsupport::Environment In(const std::string& dir) { return {{"HIDBUS_VIRTUAL_DIR", dir}}; }

constexpr std::chrono::seconds kLimit{10};

// The program's command line with `args`, its files unable to grow past 512
// bytes, as on a file system that is full: a write fails with EFBIG.
std::vector<std::string> SizeLimitedCommand(std::vector<std::string> args) {
  args.insert(args.begin(), {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"", BOOTLOADER_SIM});
  return args;
}

// Everything in the folder, as paths relative to it, sorted.
std::vector<std::string> Listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    names.push_back(entry.path().lexically_relative(folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

class BootloaderSimTest : public testing::Test {
 protected:
  BootloaderSimTest() : dir_(folder_.virtual_dir()) { bus_ = std::make_unique<hidbus::Bus>(folder_.options()); }

  Bytes exchange(hidbus::Channel& channel, Bytes packet) {
    packet.resize(64, 0);
    EXPECT_EQ(channel.write_report(0, packet, 5000), hidbus::Status::ok);
    auto reply = channel.read_report(5000);
    EXPECT_EQ(reply.status, hidbus::Status::ok);
    return reply.report.data;
  }

  testsupport::BusFolder folder_;
  std::string dir_;
  std::unique_ptr<hidbus::Bus> bus_;
};

TEST_F(BootloaderSimTest, ServesUntilTerminatedAndDumpsAtExit) {
  std::string fill = (folder_.path() / "fill.hex").string();
  std::string dump = (folder_.path() / "dump.hex").string();
  testsupport::WriteText(fill, sim::write_intel_hex({{0x1000, {0xDE, 0xAD}}}));
  testsupport::SimProcess sim(
      BOOTLOADER_SIM, {"--name", "dev1", "--product", "Test Loader", "--fill", fill, "--dump", dump}, In(dir_), kLimit);

  ASSERT_EQ(sim.ready_line(), "ready virtual:dev1");
  auto devices = bus_->enumerate();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].path, "virtual:dev1");
  EXPECT_EQ(devices[0].vendor_id, 0x04D8);
  EXPECT_EQ(devices[0].product, "Test Loader");

  auto channel = bus_->open("virtual:dev1");
  ASSERT_TRUE(channel);
  EXPECT_EQ(exchange(*channel, {sim::kQueryDevice}).at(2), 1);
  Bytes data = exchange(*channel, {sim::kGetData, 0x00, 0x10, 0x00, 0x00, 2});
  ASSERT_EQ(data.size(), 64u);
  EXPECT_EQ(data[62], 0xDE);
  EXPECT_EQ(data[63], 0xAD);

  EXPECT_EQ(sim.Stop(), 0);
  EXPECT_EQ(channel->read_report(5000).status, hidbus::Status::removed);
  EXPECT_TRUE(bus_->enumerate().empty());
  sim::HexImage image = sim::read_intel_hex_file(dump);
  EXPECT_EQ(image.at(0x1000), 0xDE);
  EXPECT_EQ(image.at(0x1002), 0xFF);
  EXPECT_EQ(image.size(), 0x7000u + 14u);
}

TEST_F(BootloaderSimTest, RemovalFaultUnpublishesAndEnds) {
  testsupport::SimProcess sim(BOOTLOADER_SIM, {"--frame-ms", "0", "--fault", "remove-after=1"}, In(dir_), kLimit);
  ASSERT_EQ(sim.ready_line(), "ready virtual:bootloader");
  auto channel = bus_->open("virtual:bootloader");
  ASSERT_TRUE(channel);

  EXPECT_EQ(exchange(*channel, {sim::kQueryDevice}).at(0), 0x02);

  EXPECT_EQ(channel->read_report(5000).status, hidbus::Status::removed);
  EXPECT_EQ(sim.Wait(kLimit), 0);
  EXPECT_TRUE(bus_->enumerate().empty());
}

// A host that closes right after sending is served to its last packet, and a
// host that connects meanwhile waits its turn instead of being turned away.
TEST_F(BootloaderSimTest, HostClosingAtOnceIsServedBeforeTheNext) {
  std::string dump = (folder_.path() / "dump.hex").string();
  testsupport::SimProcess sim(BOOTLOADER_SIM, {"--frame-ms", "1", "--dump", dump}, In(dir_), kLimit);
  ASSERT_EQ(sim.ready_line(), "ready virtual:bootloader");
  {
    auto first = bus_->open("virtual:bootloader");
    ASSERT_TRUE(first);
    for (int i = 0; i < 20; ++i) {
      Bytes program(64, static_cast<uint8_t>(0xA0 + i));
      program[0] = sim::kProgramDevice;
      program[1] = static_cast<uint8_t>(i * 56);
      program[2] = static_cast<uint8_t>(0x10 + (i * 56 >> 8));
      program[3] = program[4] = 0;
      program[5] = 56;
      ASSERT_EQ(first->write_report(0, program, 5000), hidbus::Status::ok);
    }
    Bytes complete(64, 0);
    complete[0] = sim::kProgramComplete;
    ASSERT_EQ(first->write_report(0, complete, 5000), hidbus::Status::ok);
  }
  auto second = bus_->open("virtual:bootloader");
  ASSERT_TRUE(second);
  EXPECT_EQ(exchange(*second, {sim::kQueryDevice}).at(0), sim::kQueryDevice);

  EXPECT_EQ(sim.Stop(), 0);
  sim::HexImage image = sim::read_intel_hex_file(dump);
  for (uint32_t a = 0; a < 20 * 56; ++a) ASSERT_EQ(image.at(0x1000 + a), 0xA0 + a / 56) << "address " << 0x1000 + a;
}

TEST_F(BootloaderSimTest, BadOptionExitsWithAMessage) {
  const testsupport::Outcome sim = testsupport::Run(Command({"--region", "nonsense"}), In(dir_), kLimit);
  EXPECT_EQ(sim.exit_code, 2);
  EXPECT_NE(sim.err.substr(0, sim.err.find('\n')).find("--region"), std::string::npos);
  EXPECT_TRUE(bus_->enumerate().empty());
}

// A folder that others may write into is no place for the device: a socket
// put beside it could stand in for it.
TEST_F(BootloaderSimTest, FolderOthersMayWriteIntoIsRefusedWithAMessage) {
  std::filesystem::create_directory(dir_);
  std::filesystem::permissions(dir_, std::filesystem::perms::all);
  const testsupport::Outcome sim = testsupport::Run(Command({}), In(dir_), kLimit);
  EXPECT_EQ(sim.exit_code, 1);
  EXPECT_EQ(sim.out, "");
  EXPECT_EQ(sim.err, "bootloader-sim: will not serve in the virtual device folder " + dir_ +
                         ": writable by others (mode 0777)\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

// Where the dump cannot be written, the program says so and ends before the
// device is published, leaving nothing behind: no dump, no temporary file.
// The dump is looked at before the name: with the name already served, the
// dump's failure is the one named.
struct UnwritableDump {
  const char* name;
  const char* dump;    // in a folder of the test's own
  const char* folder;  // made there first, or nullptr
  const char* file;    // made there first, or nullptr
  const char* reason;
  bool name_served = false;   // another simulator serves the name
  bool size_limited = false;  // see SizeLimitedCommand
};

void PrintTo(const UnwritableDump& c, std::ostream* os) { *os << c.name; }

class UnwritableDumpTest : public BootloaderSimTest, public testing::WithParamInterface<UnwritableDump> {};

TEST_P(UnwritableDumpTest, IsRefusedBeforeTheDeviceIsPublished) {
  const UnwritableDump& c = GetParam();
  const std::filesystem::path out = folder_.path() / "out";
  std::filesystem::create_directory(out);
  if (c.folder) std::filesystem::create_directory(out / c.folder);
  if (c.file) testsupport::WriteText(out / c.file, "");
  const std::string dump = (out / c.dump).string();
  std::optional<testsupport::SimProcess> first;
  if (c.name_served) {
    first.emplace(BOOTLOADER_SIM, std::vector<std::string>{}, In(dir_), kLimit);
    ASSERT_EQ(first->ready_line(), "ready virtual:bootloader");
  }

  const std::vector<std::string> args = {"--dump", dump};
  const testsupport::Outcome sim =
      testsupport::Run(c.size_limited ? SizeLimitedCommand(args) : Command(args), In(dir_), kLimit);

  EXPECT_EQ(sim.exit_code, 1);
  EXPECT_EQ(sim.out, "");
  EXPECT_EQ(sim.err, "bootloader-sim: --dump: cannot write " + dump + ": " + c.reason + "\n");
  EXPECT_EQ(bus_->enumerate().size(), c.name_served ? 1u : 0u);
  std::vector<std::string> made;
  for (const char* name : {c.folder, c.file})
    if (name) made.push_back(name);
  EXPECT_EQ(Listing(out), made);
}

// A second simulator of a name already served is refused: it leaves the first
// one's dump as it was, and no dump of its own.
struct NameServed {
  const char* name;
  bool same_dump;  // the second one is given the first one's dump
};

void PrintTo(const NameServed& c, std::ostream* os) { *os << c.name; }

class NameServedTest : public BootloaderSimTest, public testing::WithParamInterface<NameServed> {};

TEST_P(NameServedTest, RefusedSimulatorLeavesTheDumpOfTheServedOneAndNoneOfItsOwn) {
  const std::filesystem::path out = folder_.path() / "out";
  std::filesystem::create_directory(out);
  const std::string dump = (out / "mem.hex").string();
  testsupport::SimProcess first(BOOTLOADER_SIM, {"--dump", dump}, In(dir_), kLimit);
  ASSERT_EQ(first.ready_line(), "ready virtual:bootloader");
  testsupport::WriteText(dump, "the served one's dump");
  const std::string second_dump = GetParam().same_dump ? dump : (out / "second.hex").string();

  const testsupport::Outcome second = testsupport::Run(Command({"--dump", second_dump}), In(dir_), kLimit);

  EXPECT_EQ(second.exit_code, 1);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "bootloader-sim: virtual device bootloader is already published in " + dir_ + "\n");
  const std::string left = testsupport::ReadText(dump);
  EXPECT_TRUE(left == "the served one's dump") << left.substr(0, 80);
  EXPECT_EQ(Listing(out), std::vector<std::string>{"mem.hex"});
}

INSTANTIATE_TEST_SUITE_P(Dumps, NameServedTest,
                         testing::Values(NameServed{"SameDump", true}, NameServed{"DumpOfItsOwn", false}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Places, UnwritableDumpTest,
    testing::Values(UnwritableDump{"MissingFolder", "missing-folder/mem.hex", nullptr, nullptr,
                                   "No such file or directory"},
                    UnwritableDump{"FolderOfTheSameName", "mem.hex", "mem.hex", nullptr, "Is a directory"},
                    UnwritableDump{"UnderAFile", "file/mem.hex", nullptr, "file", "Not a directory"},
                    UnwritableDump{"MissingFolderWhileTheNameIsServed", "missing-folder/mem.hex", nullptr, nullptr,
                                   "No such file or directory", true},
                    // Published already when the first dump fails: the empty
                    // file that stood for it goes too.
                    UnwritableDump{"WriteCutShort", "mem.hex", nullptr, nullptr, "File too large", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// What another account may have put beside the dump in a folder both can
// write into, at the name a partial dump once had: never opened, written or
// removed, and the dump is written as if it were not there.
class PlantedBesideTheDumpTest : public BootloaderSimTest, public testing::WithParamInterface<testsupport::Plant> {};

TEST_P(PlantedBesideTheDumpTest, IsLeftAsItWasAndTheDumpIsWritten) {
  const std::filesystem::path out = folder_.path() / "out";
  std::filesystem::create_directory(out);
  const std::string dump = (out / "mem.hex").string();
  const std::string fill = (folder_.path() / "fill.hex").string();
  testsupport::WriteText(fill, sim::write_intel_hex({{0x1000, {0xDE, 0xAD}}}));
  const testsupport::PlantedName planted(GetParam().what, out / "mem.hex.tmp");

  {
    // Written before it is ready and again when it ends.
    testsupport::SimProcess sim(BOOTLOADER_SIM, {"--fill", fill, "--dump", dump}, In(dir_), kLimit);
    ASSERT_EQ(sim.ready_line(), "ready virtual:bootloader");
    EXPECT_EQ(sim::read_intel_hex_file(dump).at(0x1000), 0xDE);
    EXPECT_EQ(sim.Stop(), 0);
  }

  const auto status = std::filesystem::symlink_status(dump);
  EXPECT_EQ(status.type(), std::filesystem::file_type::regular);
  EXPECT_EQ(status.permissions(), testsupport::NewFileMode());
  const sim::HexImage image = sim::read_intel_hex_file(dump);
  EXPECT_EQ(image.at(0x1000), 0xDE);
  EXPECT_EQ(image.at(0x1001), 0xAD);
  EXPECT_EQ(image.size(), 0x7000u + 14u);
  EXPECT_EQ(planted.Changes(), "");
  // No temporary file is left.
  EXPECT_EQ(Listing(out), (std::vector<std::string>{"mem.hex", "mem.hex.tmp"}));
}

INSTANTIATE_TEST_SUITE_P(Beside, PlantedBesideTheDumpTest, testing::ValuesIn(testsupport::kPlants),
                         [](const auto& info) { return std::string(info.param.name); });

// A dump whose place is taken while the memory changes is tried again: once
// the place is free, the dump is there while the device is still served.
TEST_F(BootloaderSimTest, DumpWhosePlaceIsFreedAgainIsWrittenWhileServing) {
  const std::filesystem::path out = folder_.path() / "out";
  std::filesystem::create_directory(out);
  const std::string dump = (out / "mem.hex").string();
  testsupport::SimProcess sim(BOOTLOADER_SIM, {"--dump", dump}, In(dir_), kLimit);
  ASSERT_EQ(sim.ready_line(), "ready virtual:bootloader");
  std::filesystem::remove(dump);
  std::filesystem::create_directory(dump);
  auto channel = bus_->open("virtual:bootloader");
  ASSERT_TRUE(channel);

  Bytes program(64, 0xA5);
  program[0] = sim::kProgramDevice;
  program[1] = 0x00;
  program[2] = 0x10;
  program[3] = program[4] = 0;
  program[5] = 56;
  ASSERT_EQ(channel->write_report(0, program, 5000), hidbus::Status::ok);
  // Answered after the turn that follows the change, where the dump was tried
  // into the folder.
  EXPECT_EQ(exchange(*channel, {sim::kQueryDevice}).at(0), sim::kQueryDevice);
  std::filesystem::remove(dump);

  bool written = false;
  for (auto until = std::chrono::steady_clock::now() + kLimit; !written && std::chrono::steady_clock::now() < until;) {
    try {
      written = sim::read_intel_hex_file(dump).at(0x1000 + 55) == 0xA5;
    } catch (const sim::HexError&) {
    }
    if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(written) << "no dump of the changed memory while served";
  // The failed tries left nothing beside it.
  EXPECT_EQ(Listing(out), std::vector<std::string>{"mem.hex"});
  EXPECT_EQ(sim.Stop(), 0);
}

// The dump is written before the device serves anything; then its place becomes
// a folder while the device is served: the dump at the end fails, is named
// and fails the exit.
TEST_F(BootloaderSimTest, DumpThatFailsAtTheEndIsNamedAndEndsWithCode1) {
  const std::filesystem::path out = folder_.path() / "out";
  std::filesystem::create_directory(out);
  const std::string dump = (out / "mem.hex").string();
  testsupport::Outcome ended;
  std::thread runner([&] {
    ended =
        testsupport::Run(Command({"--frame-ms", "0", "--fault", "remove-after=1", "--dump", dump}), In(dir_), kLimit);
  });
  std::unique_ptr<hidbus::Channel> channel;
  for (auto until = std::chrono::steady_clock::now() + kLimit; !channel && std::chrono::steady_clock::now() < until;) {
    channel = bus_->open("virtual:bootloader");
    if (!channel) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  size_t at_start = 0;
  if (channel) {
    // Written once the device is published, before it serves anything.
    for (auto until = std::chrono::steady_clock::now() + kLimit;
         !at_start && std::chrono::steady_clock::now() < until;) {
      try {
        at_start = sim::read_intel_hex_file(dump).size();
      } catch (const sim::HexError&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    // Without throwing: the program's thread is still to be joined.
    std::error_code error;
    std::filesystem::remove(dump, error);
    std::filesystem::create_directory(dump, error);
    EXPECT_FALSE(error) << error.message();
    // The one packet after which the device leaves the bus and the program ends.
    exchange(*channel, {sim::kQueryDevice});
  }
  runner.join();

  ASSERT_TRUE(channel) << "never published; it said: " << ended.err;
  EXPECT_EQ(at_start, 0x7000u + 14u) << "the whole memory, written before anything was served";
  EXPECT_EQ(ended.out, "ready virtual:bootloader\n");
  EXPECT_EQ(ended.err, "bootloader-sim: --dump: cannot write " + dump + ": Is a directory\n");
  EXPECT_EQ(ended.exit_code, 1);
  // The folder in its place, and nothing beside it.
  EXPECT_EQ(Listing(out), std::vector<std::string>{"mem.hex"});
}

}  // namespace
