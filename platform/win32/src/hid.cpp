// hid.dll: the HID functions, and the libraries LoadLibraryA knows.

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>

#include "devices.h"
#include "win32/hid.h"
#include "win32/system.h"

using namespace win32::detail;

namespace win32::detail {
// At namespace scope a const object has internal linkage by default; the extern declaration before
// the definition gives it external linkage for other files.
extern const GUID kHidClass;
const GUID kHidClass = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
}  // namespace win32::detail

// The magic word, set by GetPreparsedData and cleared by FreePreparsedData, lets FreePreparsedData
// and GetCaps refuse pointers that did not come from GetPreparsedData.
struct HIDP_PREPARSED_DATA {
  uint32_t magic;
  HIDP_CAPS caps;
};

namespace {

constexpr uint32_t kPreparsedMagic = 0x48494450;  // 'HIDP'

std::shared_ptr<File> device_file(HANDLE device) { return lookup_as<File>(device); }

void GetHidGuid(LPGUID guid) {
  // A null pointer is ignored and sets no error.
  if (guid) *guid = kHidClass;
}

BOOLEAN GetAttributes(HANDLE device, PHIDD_ATTRIBUTES attributes) {
  auto file = device_file(device);
  // The handle is checked before the buffer, so a bad handle with a null buffer reports
  // ERROR_INVALID_HANDLE.
  if (!file) return fail(ERROR_INVALID_HANDLE, BOOLEAN{FALSE});
  if (attributes == nullptr) return fail(ERROR_INVALID_PARAMETER, BOOLEAN{FALSE});
  attributes->Size = sizeof(HIDD_ATTRIBUTES);
  attributes->VendorID = file->info().vendor_id;
  attributes->ProductID = file->info().product_id;
  attributes->VersionNumber = file->info().version;
  return succeed(BOOLEAN{TRUE});
}

template <std::string hidbus::DeviceInfo::*Field>
BOOLEAN GetString(HANDLE device, LPVOID buffer, ULONG length) {
  auto file = device_file(device);
  if (!file) return fail(ERROR_INVALID_HANDLE, BOOLEAN{FALSE});
  if (buffer == nullptr) return fail(ERROR_INVALID_USER_BUFFER, BOOLEAN{FALSE});
  std::u16string text = utf16(file->info().*Field);
  // Length is in bytes. With length 10 there is room for 5 characters, and a 3-character string is
  // copied with a terminator after it.
  size_t room = length / sizeof(WCHAR);
  size_t n = std::min(text.size(), room);
  auto* out = static_cast<WCHAR*>(buffer);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
  if (n < room) out[n] = 0;
  return succeed(BOOLEAN{TRUE});
}

// Report lengths above 16 bits saturate: 70000 becomes 65535.
USHORT clamp16(uint32_t v) { return static_cast<USHORT>(std::min<uint32_t>(v, 0xFFFF)); }

BOOLEAN GetPreparsedData(HANDLE device, PHIDP_PREPARSED_DATA* data) {
  auto file = device_file(device);
  if (!file) return fail(ERROR_INVALID_HANDLE, BOOLEAN{FALSE});
  if (data == nullptr) return fail(ERROR_INVALID_PARAMETER, BOOLEAN{FALSE});
  // Each call allocates anew and the caller owns the result until FreePreparsedData. Caps fields
  // not set below stay zero from the value-initialization.
  auto* p = new HIDP_PREPARSED_DATA{kPreparsedMagic, {}};
  const hidbus::DeviceInfo& info = file->info();
  p->caps.UsagePage = info.usage_page;
  p->caps.Usage = info.usage;
  p->caps.InputReportByteLength = clamp16(info.max_input_report);
  p->caps.OutputReportByteLength = clamp16(info.max_output_report);
  p->caps.FeatureReportByteLength = clamp16(info.max_feature_report);
  *data = p;
  return succeed(BOOLEAN{TRUE});
}

BOOLEAN FreePreparsedData(PHIDP_PREPARSED_DATA data) {
  if (data == nullptr || data->magic != kPreparsedMagic) return fail(ERROR_INVALID_PARAMETER, BOOLEAN{FALSE});
  data->magic = 0;
  delete data;
  return succeed(BOOLEAN{TRUE});
}

NTSTATUS GetCaps(PHIDP_PREPARSED_DATA data, PHIDP_CAPS caps) {
  // Returns an NTSTATUS directly and does not go through fail or succeed, so the last-error value
  // is left as it was.
  if (data == nullptr || caps == nullptr || data->magic != kPreparsedMagic) return HIDP_STATUS_INVALID_PREPARSED_DATA;
  *caps = data->caps;
  return HIDP_STATUS_SUCCESS;
}

template <typename F>
FARPROC proc(F* f) {
  return reinterpret_cast<FARPROC>(f);
}

struct Library {
  std::map<std::string, FARPROC> exports;
};

struct Libraries {
  std::mutex mutex;
  std::map<std::string, Library> known;
  // Lower-cased names, matched against the lower-cased keys of known.
  std::set<std::string> withdrawn;  // libraries
};

Libraries& libraries() {
  static Libraries* l = [] {
    auto* l = new Libraries;
    // hid.dll is the only library entered in the table.
    l->known["hid.dll"].exports = {
        {"HidD_GetHidGuid", proc(GetHidGuid)},
        {"HidD_GetAttributes", proc(GetAttributes)},
        {"HidD_GetProductString", proc(GetString<&hidbus::DeviceInfo::product>)},
        {"HidD_GetManufacturerString", proc(GetString<&hidbus::DeviceInfo::manufacturer>)},
        {"HidD_GetSerialNumberString", proc(GetString<&hidbus::DeviceInfo::serial_number>)},
        {"HidD_GetPreparsedData", proc(GetPreparsedData)},
        {"HidD_FreePreparsedData", proc(FreePreparsedData)},
        {"HidP_GetCaps", proc(GetCaps)},
    };
    return l;
  }();
  return *l;
}

std::string lower(std::string s) {
  // The cast to unsigned char keeps std::tolower from receiving a negative value for bytes above
  // 127.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The module handle of a library is the address of its entry in the table.
const std::string* library_of(HMODULE module) {
  Libraries& l = libraries();
  // A linear scan comparing addresses. Entries of the map never move and none is erased, so a
  // handle stays valid for the process. Callers hold the mutex.
  for (auto& [name, library] : l.known) {
    if (static_cast<const void*>(&library) == module) return &name;
  }
  return nullptr;
}

}  // namespace

namespace win32 {

void withdraw_library(const std::string& name) {
  std::lock_guard lock(libraries().mutex);
  // The name need not be known; a withdrawn name simply fails later lookups.
  libraries().withdrawn.insert(lower(name));
}

void restore_libraries() {
  std::lock_guard lock(libraries().mutex);
  libraries().withdrawn.clear();
}

}  // namespace win32

extern "C" {

HMODULE LoadLibraryA(LPCSTR fileName) {
  if (fileName == nullptr) return fail(ERROR_INVALID_PARAMETER, HMODULE{nullptr});
  Libraries& l = libraries();
  std::lock_guard lock(l.mutex);
  // Names are matched case-insensitively: "HID.DLL" finds the hid.dll entry.
  std::string name = lower(fileName);
  auto it = l.known.find(name);
  // A withdrawn library fails exactly as an unknown one does.
  if (it == l.known.end() || l.withdrawn.count(name)) return fail(ERROR_MOD_NOT_FOUND, HMODULE{nullptr});
  return succeed(static_cast<HMODULE>(&it->second));
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  Libraries& l = libraries();
  std::lock_guard lock(l.mutex);
  const std::string* name = library_of(module);
  if (name == nullptr) return fail(ERROR_MOD_NOT_FOUND, FARPROC{nullptr});
  // A library withdrawn after it was loaded still passes the module check but finds no procedures.
  if (procName == nullptr || l.withdrawn.count(*name)) return fail(ERROR_PROC_NOT_FOUND, FARPROC{nullptr});
  const auto& exports = l.known[*name].exports;
  // Procedure names are matched case-sensitively, unlike library names.
  auto it = exports.find(procName);
  if (it == exports.end()) return fail(ERROR_PROC_NOT_FOUND, FARPROC{nullptr});
  return succeed(it->second);
}

BOOL FreeLibrary(HMODULE module) {
  std::lock_guard lock(libraries().mutex);
  // Only checks that the handle names a known library; nothing is counted or unloaded, and a
  // withdrawn library's handle is still accepted.
  if (library_of(module) == nullptr) return fail(ERROR_INVALID_HANDLE, FALSE);
  return succeed(TRUE);
}

}  // extern "C"
