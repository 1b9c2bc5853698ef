/*
 * Binds each member of WinHIDQVXMembers to a method or property of the plugin class
 * kWinHIDClassName, matching it by its declaration text. The members can then be called as typed
 * functions that take the object first. The one struct that is filled is returned by value.
 */
#include "devicelink/win_hid_members.h"

namespace HID {

WinHIDQVXMembers DeclareWinHIDQVX(pluginhost::Binder& b) {
  using M = WinHIDQVXMembers;
  using Object = M::Object;
  using Block = M::Block;
  using String = M::String;
  const char* cls = kWinHIDClassName;
  M m;
  m.init = b.method<void(Object)>(cls, "__init");
  m.exit = b.method<void(Object)>(cls, "__exit");
  m.FindFirstDevice = b.method<bool(Object)>(cls, "FindFirstDevice as boolean");
  m.FindNextDevice = b.method<bool(Object)>(cls, "FindNextDevice as boolean");
  m.ProductID = b.method<int32_t(Object)>(cls, "ProductID as integer");
  m.VendorID = b.method<int32_t(Object)>(cls, "VendorID as integer");
  m.Connect = b.method<bool(Object)>(cls, "Connect as boolean");
  m.SendMessageMemory = b.method<int32_t(Object, Block, int32_t, int32_t)>(
      cls, "SendMessageMemory(data as memoryblock, offset as integer, length as integer) as integer");
  // The declared timeOut default of 0 has no effect through this binding: the typed signature
  // makes every caller pass all three arguments.
  m.ReadMessageMemory = b.method<Block(Object, int32_t, int32_t)>(
      cls, "ReadMessageMemory(length as integer, timeOut as Integer = 0) as memoryblock");
  // Lasterror is bound as a property rather than a method.
  m.Lasterror = b.property<int32_t>(cls, "Lasterror as integer");
  // Bound with an empty class name rather than cls, and takes no Object.
  m.EncodingToHexQVX = b.method<String(String)>("", "EncodingToHexQVX(data as string) as string");
  return m;
}

}  // namespace HID
