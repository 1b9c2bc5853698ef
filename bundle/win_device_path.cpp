/*
 * Builds the DevicePath callbacks for the Windows HID route over shared WinHIDQVXMembers.
 * NewDeviceWin makes WinDevice wrappers, each holding a fresh plug-in instance. SetDeviceWin
 * stores a wrapper's instance in the global HID::DeviceWin. SendCommand and ReadCommand pass the
 * members and the bound hid to HID's own routines.
 */
#include "win_device_path.h"

#include "devicelink/win_device_link.h"
#include "pluginhost/host.h"

namespace updater::bundle {

using framework::Object;
using framework::Ref;

namespace {

// A new WinHIDQVX; no application constructor follows the plug-in's own.
class WinDevice final : public WinDeviceObject {
 public:
  explicit WinDevice(std::shared_ptr<const HID::WinHIDQVXMembers> members)
      : members_(std::move(members)), device_(pluginhost::new_instance(HID::kWinHIDClassName)) {}
  bool FindFirstDevice() override { return members_->FindFirstDevice(device_); }
  bool FindNextDevice() override { return members_->FindNextDevice(device_); }
  int32_t VendorID() override { return members_->VendorID(device_); }
  int32_t ProductID() override { return members_->ProductID(device_); }
  bool Connect() override { return members_->Connect(device_); }
  // Exposes the instance so SetDeviceWin can store it.
  const Ref<Object>& device() const { return device_; }

 private:
  std::shared_ptr<const HID::WinHIDQVXMembers> members_;
  Ref<Object> device_;
};

}  // namespace

DevicePath WinDevicePath(std::shared_ptr<const HID::WinHIDQVXMembers> members, const HID::BoundMembers& hid) {
  DevicePath path;
  path.NewDeviceWin = [members] { return std::make_shared<WinDevice>(members); };
  path.SetDeviceWin = [](const std::shared_ptr<WinDeviceObject>& device) {
    // Only a WinDevice from this file carries an instance; a null or foreign WinDeviceObject
    // clears HID::DeviceWin to a nil Ref.
    auto* win = dynamic_cast<WinDevice*>(device.get());
    HID::DeviceWin = win ? win->device() : Ref<Object>();
  };
  // Members and hid are captured by value, so the callbacks stay usable after WinDevicePath
  // returns.
  path.SendCommand = [members, hid](const Ref<framework::MemoryBlock>& packet) {
    HID::SendCommand(*members, hid, packet);
  };
  path.ReadCommand = [members, hid](HID::ReadMode mode) { return HID::ReadCommand(*members, hid, mode); };
  return path;
}

}  // namespace updater::bundle
