/*
 * Moves whole packets between the protocol code and the device object held in DeviceWin, through
 * the bound WinHIDQVX methods. SendCommand writes one packet and ReadCommand reads one, waiting up
 * to the link's millisecond time-out. InstallWinDeviceLink binds those methods and sets how
 * DeviceWin is released.
 */
#include "devicelink/win_device_link.h"

#include "protocol/module.h"
#include "protocol/packets.h"
#include "protocol/trace.h"

namespace HID {

framework::Ref<framework::Object> DeviceWin;

void SendCommand(const WinHIDQVXMembers& members, const BoundMembers& bound,
                 const framework::Ref<framework::MemoryBlock>& packet) {
#if DiagnosticBuild
  DebugSendCommand(bound, *packet);
#endif
  if (packet->Size() != kPacketSize) bound.ShowMessage("Invalid packet size.");
  members.SendMessageMemory(DeviceWin, packet, 0, packet->Size());
}

// The ReadMode parameter is unnamed: this link reads the same way whether the caller asks to wait
// or not.
framework::Ref<framework::MemoryBlock> ReadCommand(const WinHIDQVXMembers& members, const BoundMembers& bound,
                                                   ReadMode) {
  framework::Ref<framework::MemoryBlock> result =
      members.ReadMessageMemory(DeviceWin, kPacketSize, kWinReadCommandMilliseconds);
#if DiagnosticBuild
  // result is nil when nothing arrived within the time-out, so only a packet that did arrive is
  // traced.
  if (result) DebugReadCommand(bound, *result);
#else
  (void)bound;
#endif
  return result;
}

std::shared_ptr<const WinHIDQVXMembers> InstallWinDeviceLink(pluginhost::Binder& binder) {
  ReleaseDeviceWin = [] {
    // Moving the reference out first leaves DeviceWin nil before the old object's reference is
    // dropped here.
    framework::Ref<framework::Object> old = std::move(DeviceWin);
    DeviceWin = nullptr;
    old = nullptr;
  };
  return std::make_shared<const WinHIDQVXMembers>(DeclareWinHIDQVX(binder));
}

}  // namespace HID
