/*
 * Plants one of four kinds of name at a path and later reports how it changed. The constructor
 * builds the planted thing, and for the two link kinds points it at a victim inside a scratch
 * folder of its own. Changes then compares the name, the victim's text and that folder's listing
 * against what was planted, one line per difference. NewFileMode reads the process umask by
 * setting and restoring it.
 */
#include "planted_name.h"

#include <sys/stat.h>

#include <system_error>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

PlantedName::PlantedName(Planted what, fs::path path)
    : what_(what), path_(std::move(path)), victim_(elsewhere_ / "victim") {
  switch (what_) {
    case Planted::link_to_a_file:
      WriteText(victim_, "precious");
      fs::create_symlink(victim_, path_);
      break;
    // The link dangles because nothing is written at victim_, so a tool that follows it would
    // create the victim.
    case Planted::link_to_nothing:
      fs::create_symlink(victim_, path_);
      break;
    case Planted::file:
      WriteText(path_, "planted");
      break;
    case Planted::folder:
      fs::create_directory(path_);
      break;
  }
}

std::string PlantedName::Changes() const {
  std::string changes;
  std::error_code error;
  if (what_ == Planted::link_to_a_file || what_ == Planted::link_to_nothing) {
    // read_symlink on a name that is no longer a link sets the error and returns an empty path,
    // which never equals victim_.
    if (fs::read_symlink(path_, error) != victim_) changes += "the planted link is gone or points elsewhere\n";
  } else if (what_ == Planted::file) {
    if (fs::symlink_status(path_, error).type() != fs::file_type::regular || ReadText(path_) != "planted")
      changes += "the planted file is gone or changed\n";
  } else if (!fs::is_directory(fs::symlink_status(path_, error)) || !fs::is_empty(path_, error)) {
    changes += "the planted folder is gone or no longer empty\n";
  }
  if (what_ == Planted::link_to_a_file) {
    const std::string left = ReadText(victim_);
    if (left != "precious") changes += "the victim now holds " + std::to_string(left.size()) + " bytes\n";
  }
  // Nothing was made through a link.
  std::vector<std::string> made;
  // Only the victim may sit in this folder for a link to a file, and nothing for the other kinds;
  // any other entry means a tool wrote through the link.
  for (const auto& entry : fs::directory_iterator(elsewhere_.path())) made.push_back(entry.path().filename());
  const std::vector<std::string> planted =
      what_ == Planted::link_to_a_file ? std::vector<std::string>{"victim"} : std::vector<std::string>{};
  if (made != planted) changes += "a file was made beside the victim\n";
  return changes;
}

fs::perms NewFileMode() {
  // The umask can only be read by setting it, and the next line puts the old one back. With umask
  // 022 the result is 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<fs::perms>(0666 & ~mask);
}

}  // namespace testsupport
