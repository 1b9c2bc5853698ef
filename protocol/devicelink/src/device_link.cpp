/*
 * Declares every MacHIDQVX member to the binder and returns the not-yet-bound entries. SendCommand
 * and ReadCommand both go through DeviceMac and need it set. SendCommand warns about a wrong size
 * but still sends the whole block, then logs any non-zero Lasterror.
 */
#include "devicelink/device_link.h"

#include "framework/system.h"
#include "framework/text.h"
#include "protocol/module.h"
#include "protocol/packets.h"
#include "protocol/trace.h"

namespace HID {

framework::Ref<MyMacHID> DeviceMac;

void SendCommand(const BoundMembers& bound, const framework::Ref<framework::MemoryBlock>& packet) {
#if DiagnosticBuild
  DebugSendCommand(bound, *packet);
#endif
  if (packet->Size() != kPacketSize) bound.ShowMessage("Invalid packet size.");
  DeviceMac->SendMessageMemory(packet, 0, packet->Size());
  const int32_t error = DeviceMac->Lasterror();
  if (error != 0)
    framework::System::DebugLog(framework::String("Lasterror after SendMessage ") + framework::Str(error));
}

framework::Ref<framework::MemoryBlock> ReadCommand(const BoundMembers& bound, ReadMode mode) {
  framework::Ref<framework::MemoryBlock> result = DeviceMac->Read(mode == ReadMode::Immediate);
#if DiagnosticBuild
  if (result) DebugReadCommand(bound, *result);
#else
  (void)bound;
#endif
  return result;
}

std::shared_ptr<const MacHIDQVXMembers> InstallMacDeviceLink(pluginhost::Binder& binder) {
  ReleaseDeviceMac = [] {
    // Moving the device out first leaves DeviceMac nil before the old MyMacHID is released, so its
    // destructor runs with the global already cleared.
    framework::Ref<MyMacHID> old = std::move(DeviceMac);
    DeviceMac = nullptr;
    old = nullptr;
  };
  return std::make_shared<const MacHIDQVXMembers>(DeclareMacHIDQVX(binder));
}

}  // namespace HID
