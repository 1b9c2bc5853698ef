#pragma once
// Replacing a whole file: the bytes go to a new file beside the target, which
// is then renamed over it, so a reader sees the old file or the new one, never
// a half one. The new file has a name nobody can guess and is made only where
// nothing stands (O_EXCL, O_NOFOLLOW): in a folder that others may write into,
// a link or file planted at a fixed name beside the target would otherwise be
// written through, or renamed into the target's place.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace filewrite {

struct Replaced {
  int error = 0;         // errno of the call that failed
  bool created = false;  // false when the failure was making the new file
  bool ok() const { return error == 0; }
};

enum class Sync {
  none,             // the rename alone; a crash may leave an empty target
  data_and_folder,  // the bytes reach the disk before the rename, the rename after it
};

// Writes BYTES to PATH as described above. The new file gets the mode a newly
// made file of the user gets (0666 less the umask). Whatever fails, the new
// file is removed again and PATH is left as it was; nothing else beside PATH
// is opened, written or removed.
Replaced replace_file(const std::string& path, std::string_view bytes, Sync sync);
// The same, the bytes being PIECES one after another: a file made of parts
// held apart is written without joining them first.
Replaced replace_file(const std::string& path, std::span<const std::string_view> pieces, Sync sync);

}  // namespace filewrite
