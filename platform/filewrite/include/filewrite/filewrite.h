#pragma once
// Replacing a whole file: the bytes go to a new file beside the target, which
// is then renamed over it, so a reader sees the old file or the new one, never
// a half one. The new file is made unnamed where the file system allows it
// (O_TMPFILE) and given a name only once it is whole, so a write that is
// interrupted or crashes leaves nothing behind. Its name is one nobody can
// guess, taken only where nothing stands (O_EXCL and O_NOFOLLOW, or a link
// that never replaces): in a folder that others may write into, a link or
// file planted at a fixed name beside the target would otherwise be written
// through, or renamed into the target's place.

#include <cstddef>
#include <functional>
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

// The names the new file is given in turn, PATH given: by default PATH with
// ".tmp-" and ten random letters. For tests that plant something in the way
// of a name; an empty function restores the default.
using NameSource = std::function<std::string(const std::string& path)>;
void set_name_source(NameSource source);

}  // namespace filewrite
