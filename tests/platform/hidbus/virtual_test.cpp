/*
 * Tests publishing a virtual HID device into a folder and reaching it through hidbus::Bus. Each
 * test gets a fresh folder and bus from the fixture and publishes a VirtualDevice there. It then
 * checks that enumerate lists the device, that open on "virtual:<name>" yields a Channel, and that
 * the device side takes the host with accept and exchanges reports through its DevicePort. Other
 * tests place entries by hand, such as stale files or odd info files, and capture log lines
 * through set_log_sink to check what the bus reports and whether the name can be taken again. The
 * sink is reset to empty before the captured vectors go out of scope.
 */
#include "bus_folder.h"
#include "scratch_dir.h"

#include <hidbus/hidbus.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <stdexcept>
#include <system_error>

namespace {

namespace fs = std::filesystem;

class VirtualTest : public testing::Test {
 protected:
  // dir_ and bus_ both read folder_, which is declared first and so is built before them.
  VirtualTest() : dir_(folder_.virtual_dir()) { bus_ = std::make_unique<hidbus::Bus>(folder_.options()); }

  // The newline in product and the backslash in serial_number check that listing carries such
  // characters through unchanged.
  static hidbus::DeviceInfo bootloader() {
    hidbus::DeviceInfo info;
    info.vendor_id = 0x04D8;
    info.product_id = 0x003C;
    info.version = 0x0100;
    info.manufacturer = "Simulated Devices";
    info.product = "HID Bootloader\nsecond line";
    info.serial_number = "SIM\\1";
    info.max_input_report = 64;
    info.max_output_report = 64;
    info.usage_page = 0xFF00;
    info.usage = 1;
    return info;
  }

  testsupport::BusFolder folder_;
  std::string dir_;
  std::unique_ptr<hidbus::Bus> bus_;
};

TEST_F(VirtualTest, PublishedDeviceIsListedWithItsInfo) {
  hidbus::VirtualDevice device("boot", bootloader(), dir_);

  auto devices = bus_->enumerate();

  ASSERT_EQ(devices.size(), 1u);
  hidbus::DeviceInfo expected = bootloader();
  const auto& got = devices[0];
  // A device's path is "virtual:" followed by the name it was published under, both as listed and
  // as the device itself reports it.
  EXPECT_EQ(got.path, "virtual:boot");
  EXPECT_EQ(device.info().path, "virtual:boot");
  EXPECT_EQ(got.vendor_id, expected.vendor_id);
  EXPECT_EQ(got.product_id, expected.product_id);
  EXPECT_EQ(got.version, expected.version);
  EXPECT_EQ(got.manufacturer, expected.manufacturer);
  EXPECT_EQ(got.product, expected.product);
  EXPECT_EQ(got.serial_number, expected.serial_number);
  EXPECT_EQ(got.max_input_report, 64u);
  EXPECT_EQ(got.max_output_report, 64u);
  EXPECT_EQ(got.usage_page, 0xFF00);
  EXPECT_EQ(got.usage, 1);
}

// The order matters: the device is published, the host opens, and only then does accept hand back
// the port for that host.
TEST_F(VirtualTest, HostConnectsExchangesAndSeesTheRemoval) {
  auto device = std::make_unique<hidbus::VirtualDevice>("boot", bootloader(), dir_);
  auto channel = bus_->open("virtual:boot");
  ASSERT_TRUE(channel);
  hidbus::DevicePort* port = device->accept();
  ASSERT_NE(port, nullptr);

  std::vector<uint8_t> command(64, 0);
  command[0] = 0x02;
  ASSERT_EQ(channel->write_report(0, command, 100), hidbus::Status::ok);
  auto out = port->read_output(100);
  ASSERT_EQ(out.status, hidbus::Status::ok);
  EXPECT_EQ(out.report.data, command);
  std::vector<uint8_t> reply(64, 0x02);
  ASSERT_EQ(port->send_input(0, reply, 100), hidbus::Status::ok);
  EXPECT_EQ(channel->read_report(100).report.data, reply);

  // Destroying the device must end the host's channel, drop it from the listing and remove every
  // file it left in the folder.
  device.reset();

  EXPECT_EQ(channel->read_report(100).status, hidbus::Status::removed);
  EXPECT_TRUE(bus_->enumerate().empty());
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(VirtualTest, HostLeavingIsSeenByTheDevice) {
  hidbus::VirtualDevice device("boot", bootloader(), dir_);
  auto channel = bus_->open("virtual:boot");
  ASSERT_TRUE(channel);
  hidbus::DevicePort* port = device.accept();
  ASSERT_NE(port, nullptr);

  channel.reset();

  // After the host closes, the device's next read reports removed, but the device keeps its entry
  // and can accept again.
  EXPECT_EQ(port->read_output(100).status, hidbus::Status::removed);
  // The device stays listed and takes the next host.
  EXPECT_EQ(bus_->enumerate().size(), 1u);
  auto again = bus_->open("virtual:boot");
  ASSERT_TRUE(again);
  EXPECT_NE(device.accept(), nullptr);
}

TEST_F(VirtualTest, SecondHostIsTurnedAwayWhileOneIsServed) {
  hidbus::VirtualDevice device("boot", bootloader(), dir_);
  auto first = bus_->open("virtual:boot");
  ASSERT_NE(device.accept(), nullptr);

  auto second = bus_->open("virtual:boot");
  ASSERT_TRUE(second);
  // While one host is served, accept returns nullptr for the second one, which sees removed. The
  // first still only times out with a zero wait, so it stays connected.
  EXPECT_EQ(device.accept(), nullptr);

  EXPECT_EQ(second->read_report(100).status, hidbus::Status::removed);
  EXPECT_EQ(first->read_report(0).status, hidbus::Status::timeout);
}

TEST_F(VirtualTest, StaleEntryIsSkippedAndCleaned) {
  // What a server that died leaves: files that nobody holds, in the user's
  // own folder.
  fs::create_directory(dir_);
  // owner_all gives mode 0700, so the folder belongs to the user alone, as the device side would
  // leave it.
  fs::permissions(dir_, fs::perms::owner_all);
  testsupport::WriteText(fs::path(dir_) / "gone.info", "vendor_id=04d8\nproduct_id=003c\n");
  testsupport::WriteText(fs::path(dir_) / "gone.sock", "");
  std::vector<std::string> lines;
  hidbus::set_log_sink([&](const std::string& line) { lines.push_back(line); });

  auto devices = bus_->enumerate();
  // The sink is cleared before lines is checked, so the lambda's reference never outlives the
  // vector.
  hidbus::set_log_sink({});

  EXPECT_TRUE(devices.empty());
  EXPECT_FALSE(fs::exists(fs::path(dir_) / "gone.info"));
  EXPECT_FALSE(fs::exists(fs::path(dir_) / "gone.sock"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("gone"), std::string::npos);
  // The name is free again.
  EXPECT_NO_THROW(hidbus::VirtualDevice("gone", bootloader(), dir_));
}

// What can stand in place of the info file aaa.info, beside a live device.
enum class Info { fifo, folder, endless, live_past_bound, live_at_bound };

// One way aaa.info can look, the single log line expected for it, and whether a new device may
// then publish under aaa.
struct InfoCase {
  const char* name;
  Info info;
  const char* line;  // after "hidbus: passed over virtual device aaa in DIR: "; empty: none
  bool name_free;    // a device can take the name aaa
};
void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }

class VirtualInfoFileTest : public VirtualTest, public testing::WithParamInterface<InfoCase> {};

TEST_P(VirtualInfoFileTest, EntryIsPassedOverOnceAndNeverWaitedOn) {
  const auto& c = GetParam();
  // boot keeps a live device beside the odd entry, so each listing must still show it.
  hidbus::VirtualDevice boot("boot", bootloader(), dir_);
  const fs::path info = fs::path(dir_) / "aaa.info";
  hidbus::Fd held;  // a server's lock on its info file
  switch (c.info) {
    case Info::fifo:
      ASSERT_EQ(::mkfifo(info.c_str(), 0600), 0);
      break;
    case Info::folder:
      fs::create_directory(info);
      break;
    case Info::endless:
      fs::create_symlink("/dev/zero", info);
      break;
    case Info::live_past_bound:
    case Info::live_at_bound: {
      const std::string text = "vendor_id=04d8\nproduct_id=003c\npad=";
      // The text is 35 bytes, so 65500 'x's plus a newline make exactly 65536 bytes.
      // live_past_bound then grows the file to 65537, one byte past the bound.
      testsupport::WriteText(info, text + std::string(65536 - text.size() - 1, 'x') + "\n");
      if (c.info == Info::live_past_bound) fs::resize_file(info, 65537);
      // Holding an exclusive flock on the info file stands for a running server, so the entry
      // counts as live rather than stale.
      held.reset(::open(info.c_str(), O_RDONLY | O_CLOEXEC));
      ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
      break;
    }
  }
  std::vector<std::string> lines;
  hidbus::set_log_sink([&](const std::string& line) { lines.push_back(line); });

  // The search asks every second: the entry is named once, and the live device listed each time.
  std::vector<std::vector<std::string>> listed;
  // Three searches check that the entry is reported on only one of them while boot is listed every
  // time.
  for (int search = 0; search < 3; ++search) {
    listed.emplace_back();
    for (const auto& device : bus_->enumerate()) listed.back().push_back(device.path);
  }
  // An entry passed over is none to open, and says nothing more.
  const bool usable = c.info == Info::live_at_bound;
  int error = 0;
  // For the live case open is skipped, so opened stays false.
  const bool opened = !usable && bus_->open("virtual:aaa", &error) != nullptr;
  // A bus that never searched, opening the device by its path, says it.
  std::vector<std::string> said_on_open;
  int fresh_error = 0;
  bool fresh_opened = false;
  if (!usable) {
    // A new bus has not searched yet, so its open must produce the same single line by itself.
    hidbus::Bus fresh(folder_.options());
    hidbus::set_log_sink([&](const std::string& line) { said_on_open.push_back(line); });
    fresh_opened = fresh.open("virtual:aaa", &fresh_error) != nullptr;
  }
  hidbus::set_log_sink({});

  const std::vector<std::string> each =
      usable ? std::vector<std::string>{"virtual:aaa", "virtual:boot"} : std::vector<std::string>{"virtual:boot"};
  EXPECT_EQ(listed, std::vector<std::vector<std::string>>(3, each));
  std::vector<std::string> expected;
  // An empty line in the case means no log output is expected at all.
  if (*c.line) expected.push_back("hidbus: passed over virtual device aaa in " + dir_ + ": " + c.line);
  EXPECT_EQ(lines, expected);
  if (!usable) {
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(fresh_opened);
    EXPECT_EQ(fresh_error, ENOENT);
    EXPECT_EQ(said_on_open, expected);
    // symlink_status tests the link itself, not /dev/zero behind it.
    EXPECT_TRUE(fs::exists(fs::symlink_status(info))) << "nothing removed";
  }
  // The serving side reads the entry the same way and waits on it no more;
  // it takes the name over or is refused, and passes nothing over to say.
  bool taken = true;
  lines.clear();
  try {
    hidbus::set_log_sink([&](const std::string& line) { lines.push_back(line); });
    // newcomer is destroyed when the try block ends, which unpublishes it again.
    hidbus::VirtualDevice newcomer("aaa", bootloader(), dir_);
  } catch (const std::exception&) {
    taken = false;
  }
  hidbus::set_log_sink({});
  EXPECT_EQ(taken, c.name_free);
  EXPECT_EQ(lines, std::vector<std::string>{});
}

// The name stays taken only for the folder and for the live entry at the bound; every other entry
// may be taken over.
INSTANTIATE_TEST_SUITE_P(
    Entries, VirtualInfoFileTest,
    testing::Values(InfoCase{"Fifo", Info::fifo, "aaa.info is not a regular file", true},
                    // Not a stale entry to remove: a folder was never a server's.
                    InfoCase{"Folder", Info::folder, "aaa.info is not a regular file", false},
                    InfoCase{"LinkToAStreamThatNeverEnds", Info::endless, "aaa.info is not a regular file", true},
                    InfoCase{"LivePastItsBound", Info::live_past_bound,
                             "aaa.info is larger than 65536 bytes, the most the HID bus reads of an info file", true},
                    InfoCase{"LiveAtItsBound", Info::live_at_bound, "", false}),
    [](const testing::TestParamInfo<InfoCase>& info) { return info.param.name; });

TEST_F(VirtualTest, NameOfALiveDeviceCannotBeTaken) {
  hidbus::VirtualDevice device("boot", bootloader(), dir_);
  try {
    hidbus::VirtualDevice twin("boot", bootloader(), dir_);
    FAIL() << "a second device took the name";
  } catch (const std::system_error& e) {
    // A name that is held live fails with EADDRINUSE, and the message names the folder.
    EXPECT_EQ(e.code().value(), EADDRINUSE);
    EXPECT_EQ(std::string(e.what()), "virtual device boot is already published in " + dir_);
  }
  EXPECT_EQ(bus_->enumerate().size(), 1u);
}

TEST_F(VirtualTest, BadNamesAreRejected) {
  // Where the device's own socket path has room for 78 bytes and more: only
  // the rule for every host refuses them there.
  const testsupport::ScratchDir short_dir(testsupport::ScratchPlace::short_path);
  const auto invalid = [](const std::string& name) { return "invalid virtual device name \"" + name + "\""; };
  // The limit is 77 bytes, so every row of 78 bytes or more must be refused.
  const auto too_long = [](const std::string& name) {
    return "virtual device name \"" + name + "\" is longer than 77 bytes, the most a host can reach";
  };
  const struct {
    std::string name;
    std::string dir;
    std::string message;
  } rows[] = {
      {"", dir_, invalid("")},
      {".hidden", dir_, invalid(".hidden")},
      {"a/b", dir_, invalid("a/b")},
      {"a\nb", dir_, invalid("a\nb")},
      {std::string(78, 'x'), dir_, too_long(std::string(78, 'x'))},
      {std::string(78, 'x'), short_dir.path().string(), too_long(std::string(78, 'x'))},
      {std::string(200, 'x'), dir_, too_long(std::string(200, 'x'))},
  };
  for (const auto& row : rows) {
    try {
      hidbus::VirtualDevice device(row.name, bootloader(), row.dir);
      ADD_FAILURE() << "published \"" << row.name << "\" in " << row.dir;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), row.message) << row.dir;
    }
  }
}

// The inner block publishes boot and then destroys it, so nothing remains to open and the error is
// ENOENT.
TEST_F(VirtualTest, UnpublishedDeviceCannotBeOpened) {
  { hidbus::VirtualDevice device("boot", bootloader(), dir_); }
  int error = 0;
  EXPECT_FALSE(bus_->open("virtual:boot", &error));
  EXPECT_EQ(error, ENOENT);
}

}  // namespace
