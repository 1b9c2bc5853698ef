#pragma once
// The firmware package's text: six fields, each followed but the last by
// kPackageFieldSeparator (unused, version, title, vendor ID, product ID, Intel
// HEX text), masked byte by byte with kPackageMask. The updater reads it and
// the package maker writes it; both take these from here.

namespace updater {

// The one-character mask of the firmware package.
inline constexpr char kPackageMask[] = "K";
// What separates the fields.
inline constexpr char kPackageFieldSeparator[] = "$";

}  // namespace updater
