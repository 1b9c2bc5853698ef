#pragma once
// A name that another account could plant beside a file a tool writes, in a
// folder both may write into: a link to a file of the user's (the victim), a
// link to nothing, a file or a folder. A tool must leave it as it was.

#include <filesystem>
#include <ostream>
#include <string>

#include "scratch_dir.h"

namespace testsupport {

enum class Planted { link_to_a_file, link_to_nothing, file, folder };

struct Plant {
  const char* name;
  Planted what;
  friend void PrintTo(const Plant& p, std::ostream* os) { *os << p.name; }
};

// The four kinds, as rows of a table.
inline constexpr Plant kPlants[] = {{"LinkToAFile", Planted::link_to_a_file},
                                    {"LinkToNothing", Planted::link_to_nothing},
                                    {"File", Planted::file},
                                    {"Folder", Planted::folder}};

class PlantedName {
 public:
  // Puts WHAT at PATH; the links point at a victim in a scratch folder of its own.
  PlantedName(Planted what, std::filesystem::path path);

  // Each way in which the planted name, the victim or the victim's folder
  // changed, one a line; empty when all are as they were planted.
  std::string Changes() const;

 private:
  Planted what_;
  std::filesystem::path path_;
  ScratchDir elsewhere_;
  std::filesystem::path victim_;
};

// The mode any new file of the user gets: 0666 less the umask.
std::filesystem::perms NewFileMode();

}  // namespace testsupport
