/*
 * Drives the plug-in's Device walker over devices attached to a simulated IOKit bus that the
 * fixture holds. FindFirstDevice and FindNextDevice move a current device through the attached
 * ones, the getters and Call read it or act on it, and Close ends the walk. Most checks are on
 * Lasterror after each member: -1 for no device or a missing key, 0 for a success, 1 for Connect
 * without a current device, 3 for Connect to a device that left. Some members leave the value
 * unchanged.
 */
#include <ostream>
#include "plugin_host.h"
#include "default_device.h"
#include "iokit_bus.h"

#include <functional>
#include <string>

namespace {

using machid_test::Device;
using machid_test::PluginTest;
using machid_test::Slot;
using testsupport::IOKitBus;

class DeviceWalkTest : public PluginTest {
 protected:
  // Each test attaches devices through bus_.bus() and keeps what attach returns in a local for the
  // rest of the test.
  IOKitBus bus_;
};

// With nothing attached the walk fails, and the getters give nullopt or 0 with Lasterror -1.
TEST_F(DeviceWalkTest, NoDeviceGivesFalseAndMinusOne) {
  Device device;
  EXPECT_FALSE(device.FindFirstDevice());
  EXPECT_EQ(device.Lasterror(), -1);
  EXPECT_EQ(device.Text(machid_test::kProduct), std::nullopt);
  EXPECT_EQ(device.Number(machid_test::kVendorID), 0);
  EXPECT_EQ(device.Lasterror(), -1);
}

TEST_F(DeviceWalkTest, WalksEveryDeviceAndKeepsTheLastOneAfterTheEnd) {
  auto first = bus_.bus().attach(testsupport::BootloaderInfo());
  hidbus::DeviceInfo other;
  other.vendor_id = 0x046D;
  other.product_id = 0xC077;
  other.version = 0x7200;
  other.product = "USB Optical Mouse";
  other.serial_number = "0001";
  auto second = bus_.bus().attach(other);

  Device device;
  ASSERT_TRUE(device.FindFirstDevice());
  EXPECT_EQ(device.Lasterror(), -1);  // a found device leaves it at -1
  // 0x04D8 is the bootloader's vendor id, so the device attached first is found first. A getter
  // that succeeds sets Lasterror to 0; the missing serial number below sets -1.
  EXPECT_EQ(device.Number(machid_test::kVendorID), 0x04D8);
  EXPECT_EQ(device.Lasterror(), 0);
  EXPECT_EQ(device.Number(machid_test::kProductID), 0x003C);
  uint32_t encoding = 0;
  EXPECT_EQ(device.Text(machid_test::kProduct, &encoding), "HID Bootloader");
  EXPECT_EQ(encoding, REALEncodingUTF8);
  EXPECT_EQ(device.Text(machid_test::kManufacturer), "Microchip Technology Inc.");
  EXPECT_EQ(device.Text(machid_test::kSerialNumber), std::nullopt);  // the key is missing
  EXPECT_EQ(device.Lasterror(), -1);

  // 77 is a value no member sets, so reading 77 afterwards shows FindNextDevice did not touch
  // Lasterror.
  device.Lasterror() = 77;
  ASSERT_TRUE(device.FindNextDevice());
  EXPECT_EQ(device.Lasterror(), 77);  // FindNextDevice leaves it alone
  EXPECT_EQ(device.Number(machid_test::kVersionNumber), 0x7200);
  EXPECT_EQ(device.Text(machid_test::kSerialNumber), "0001");

  // Past the end FindNextDevice stays false, yet the getters still read the last device.
  EXPECT_FALSE(device.FindNextDevice());
  EXPECT_FALSE(device.FindNextDevice());
  EXPECT_EQ(device.Text(machid_test::kProduct), "USB Optical Mouse");
  device.Call(machid_test::kConnect);
  EXPECT_EQ(device.Lasterror(), 1);  // no current device any more
}

TEST_F(DeviceWalkTest, TextsThatConvertToNothingAndLongTexts) {
  auto info = testsupport::BootloaderInfo();
  // A product text like this comes back as nullopt with Lasterror 0, unlike a missing key's -1.
  // The 150-character manufacturer comes back whole.
  info.product = std::string("\0abc", 4);  // a text whose first character ends it
  info.manufacturer = std::string(150, 'M');
  auto attached = bus_.bus().attach(info);

  Device device;
  ASSERT_TRUE(device.FindFirstDevice());
  EXPECT_EQ(device.Text(machid_test::kProduct), std::nullopt);
  EXPECT_EQ(device.Lasterror(), 0);
  EXPECT_EQ(device.Text(machid_test::kManufacturer), std::string(150, 'M'));
}

// Lasterror after one member, starting from a value no member sets.
struct LasterrorCase {
  friend void PrintTo(const LasterrorCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  // Given the bus too, so a case can attach or detach devices around its calls.
  std::function<void(Device&, IOKitBus&)> run;
  int32_t expected;
};

// Built on the fixture, so each case has its own bus_.
class LasterrorTest : public DeviceWalkTest, public testing::WithParamInterface<LasterrorCase> {};

TEST_P(LasterrorTest, IsWhatTheMemberSetsOrLeaves) {
  Device device;
  // 1234 is set first, so a case expecting 1234 shows the member left Lasterror alone.
  device.Lasterror() = 1234;
  GetParam().run(device, bus_);
  EXPECT_EQ(device.Lasterror(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Members, LasterrorTest,
    testing::Values(
        LasterrorCase{"FindFirstDeviceFoundSetsMinusOne",
                      [](Device& d, IOKitBus& b) {
                        auto a = b.bus().attach(testsupport::BootloaderInfo());
                        d.FindFirstDevice();
                      },
                      -1},
        LasterrorCase{"FindNextDeviceBeforeAWalkLeavesIt", [](Device& d, IOKitBus&) { d.FindNextDevice(); }, 1234},
        LasterrorCase{"GetterBeforeAWalkSetsMinusOne", [](Device& d, IOKitBus&) { d.Number(machid_test::kProductID); },
                      -1},
        LasterrorCase{"ConnectBeforeAWalkSetsOne", [](Device& d, IOKitBus&) { d.Call(machid_test::kConnect); }, 1},
        LasterrorCase{"ConnectToADeviceThatLeftSetsThree",
                      [](Device& d, IOKitBus& b) {
                        auto a = b.bus().attach(testsupport::BootloaderInfo());
                        d.FindFirstDevice();
                        // Detaching after the walk found the device makes the following Connect
                        // report 3.
                        b.bus().detach(a.path);
                        d.Call(machid_test::kConnect);
                      },
                      3},
        LasterrorCase{"DisconnectNeverConnectedSetsZero",
                      [](Device& d, IOKitBus&) { d.Call(machid_test::kDisconnect); }, 0},
        LasterrorCase{"CloseLeavesIt", [](Device& d, IOKitBus&) { d.Call(machid_test::kClose); }, 1234},
        LasterrorCase{"InstallCallbackBeforeConnectSetsMinusOne",
                      [](Device& d, IOKitBus&) { d.Call(machid_test::kInstallCallback); }, -1},
        LasterrorCase{"SendMessageWithoutDeviceSetsMinusOne",
                      [](Device& d, IOKitBus&) { d.SendMessage(std::string(64, '\0')); }, -1},
        LasterrorCase{"ReadMessageLengthZeroSetsMinusOne",
                      [](Device& d, IOKitBus&) { EXPECT_EQ(d.ReadMessage(0), std::nullopt); }, -1},
        LasterrorCase{"ReadMessageWithoutDeviceSetsMinusOne",
                      [](Device& d, IOKitBus&) { EXPECT_EQ(d.ReadMessage(64), std::nullopt); }, -1}),
    [](const auto& info) { return info.param.name; });

TEST_F(DeviceWalkTest, DisconnectKeepsTheWalkSoTheSameDeviceConnectsAgain) {
  auto a = bus_.bus().attach(testsupport::BootloaderInfo());
  Device device;
  ASSERT_TRUE(device.FindFirstDevice());
  device.Call(machid_test::kConnect);
  EXPECT_EQ(device.Lasterror(), 0);
  // Disconnect keeps the current device, so the getter and a second Connect still work; only Close
  // ends the walk.
  device.Call(machid_test::kDisconnect);
  EXPECT_EQ(device.Lasterror(), 0);
  EXPECT_EQ(device.Number(machid_test::kVendorID), 0x04D8);
  device.Call(machid_test::kConnect);
  EXPECT_EQ(device.Lasterror(), 0);
  device.Call(machid_test::kClose);
  EXPECT_FALSE(device.FindNextDevice());  // Close ended the walk
  EXPECT_TRUE(device.FindFirstDevice());  // and a new one can start
}

}  // namespace
