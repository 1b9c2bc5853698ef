/*
 * Fills a MacHIDQVXMembers by asking the binder for each MacHIDQVX method and property, by class
 * name and declaration text, in the struct's order. The returned entries work only after the
 * binder has bound them.
 */
#include "devicelink/mac_hid_members.h"

namespace HID {

MacHIDQVXMembers DeclareMacHIDQVX(pluginhost::Binder& b) {
  using M = MacHIDQVXMembers;
  using Object = M::Object;
  using Block = M::Block;
  using String = M::String;
  const char* cls = kMacHIDClassName;
  M m;
  m.init = b.method<void(Object)>(cls, "__init");
  m.exit = b.method<void(Object)>(cls, "__exit");
  m.Close = b.method<void(Object)>(cls, "Close");
  m.FindFirstDevice = b.method<bool(Object)>(cls, "FindFirstDevice as boolean");
  m.FindNextDevice = b.method<bool(Object)>(cls, "FindNextDevice as boolean");
  m.Product = b.method<String(Object)>(cls, "Product as string");
  m.SerialNumber = b.method<String(Object)>(cls, "SerialNumber as string");
  m.Manufacturer = b.method<String(Object)>(cls, "Manufacturer as string");
  m.ProductID = b.method<int32_t(Object)>(cls, "ProductID as integer");
  m.VendorID = b.method<int32_t(Object)>(cls, "VendorID as integer");
  m.VersionNumber = b.method<int32_t(Object)>(cls, "VersionNumber as integer");
  m.Connect = b.method<void(Object)>(cls, "Connect");
  m.Disconnect = b.method<void(Object)>(cls, "Disconnect");
  m.InstallCallback = b.method<void(Object)>(cls, "InstallCallback");
  m.SendMessageMemory = b.method<void(Object, Block, int32_t, int32_t)>(
      cls, "SendMessageMemory(data as memoryblock, offset as integer, length as integer)");
  m.SendMessage = b.method<void(Object, String)>(cls, "SendMessage(data as string)");
  m.ReadMessage = b.method<String(Object, int32_t, int32_t, int32_t)>(
      cls, "ReadMessage(ReportID as integer, reportType as integer, length as integer) as string");
  m.ReadMessageMemory = b.method<Block(Object, int32_t, int32_t, int32_t)>(
      cls,
      "ReadMessageMemory(ReportID as integer, reportType as integer, length as integer) as "
      "memoryblock");
  // The plug-in has two SendMessageMemory methods, and two SendMessage methods, with the same
  // names; only the declaration text tells them apart, so the report-ID forms go into
  // SendMessageMemory2 and SendMessage2.
  m.SendMessageMemory2 = b.method<void(Object, int32_t, int32_t, Block, int32_t, int32_t)>(
      cls,
      "SendMessageMemory(ReportID as integer, reportType as integer, data as memoryblock, offset "
      "as integer, length as integer)");
  m.SendMessage2 = b.method<void(Object, int32_t, int32_t, String)>(
      cls, "SendMessage(ReportID as integer, reportType as integer, data as string)");
  // Properties come from property<int32_t>, which gives get and set on an instance rather than a
  // call.
  m.Lasterror = b.property<int32_t>(cls, "Lasterror as integer");
  m.TimeOut = b.property<int32_t>(cls, "TimeOut as integer");
  // An empty class name declares EncodingToHexQVX outside any class, which is why its signature
  // takes no Object argument.
  m.EncodingToHexQVX = b.method<String(String)>("", "EncodingToHexQVX(data as string) as string");
  return m;
}

}  // namespace HID
