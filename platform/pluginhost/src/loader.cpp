#include "pluginhost/loader.h"

#include <dlfcn.h>
#include <elf.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>

#include "fileread/fileread.h"
#include "framework/folderitem.h"
#include "framework/system.h"
#include "pluginhost/call_frame.h"
#include "pluginhost/host.h"

namespace pluginhost {
namespace {

void Log(const std::string& line) { framework::System::DebugLog(framework::String(line)); }

enum class Export { yes, no, unknown, damaged };

// Whether `count` entries of `entry` bytes from `offset` lie within `size`,
// without wrapping: callers pass a count of 16 bits or of one.
bool Within(uint64_t offset, uint64_t count, uint64_t entry, uint64_t size) {
  return count == 0 || (offset <= size && size - offset >= count * entry);
}

// Whether the ELF image defines the dynamic symbol `name`, from its section
// headers; unknown when it is no image of ours or cannot be read so far.
// Damaged when a header, a loaded segment or the section headers lie past
// the end of the file: dlopen would map them, and touching them would end
// the process with SIGBUS.
template <class Ehdr, class Phdr, class Shdr, class Sym>
Export FindExport(std::string_view image, std::string_view name) {
  auto read = [&](auto& into, uint64_t offset) {
    if (offset > image.size() || image.size() - offset < sizeof into) return false;
    std::memcpy(&into, image.data() + offset, sizeof into);
    return true;
  };
  Ehdr header;
  if (!read(header, 0)) return Export::damaged;
  if (!Within(header.e_phoff, header.e_phnum, header.e_phentsize, image.size())) return Export::damaged;
  // With no count in the header, the first section header holds it: that one at least is there.
  const uint64_t sections = header.e_shoff == 0 ? 0 : std::max<uint64_t>(header.e_shnum, 1);
  if (!Within(header.e_shoff, sections, header.e_shentsize, image.size())) return Export::damaged;
  if (header.e_phentsize == sizeof(Phdr)) {
    for (unsigned i = 0; i < header.e_phnum; ++i) {
      Phdr segment;
      if (!read(segment, header.e_phoff + uint64_t(i) * sizeof(Phdr))) return Export::damaged;
      if (segment.p_type == PT_LOAD && !Within(segment.p_offset, 1, segment.p_filesz, image.size())) {
        return Export::damaged;
      }
    }
  }
  if (header.e_shentsize != sizeof(Shdr)) return Export::unknown;
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    Shdr symbols, strings;
    if (!read(symbols, header.e_shoff + uint64_t(i) * sizeof(Shdr))) return Export::unknown;
    if (symbols.sh_type != SHT_DYNSYM) continue;
    if (!read(strings, header.e_shoff + uint64_t(symbols.sh_link) * sizeof(Shdr)) || strings.sh_offset > image.size() ||
        image.size() - strings.sh_offset < strings.sh_size) {
      return Export::unknown;
    }
    const std::string_view names = image.substr(strings.sh_offset, strings.sh_size);
    const uint64_t end = symbols.sh_offset + symbols.sh_size;
    for (uint64_t at = symbols.sh_offset; at + sizeof(Sym) <= end; at += sizeof(Sym)) {
      Sym symbol;
      if (!read(symbol, at)) return Export::unknown;
      if (symbol.st_shndx == SHN_UNDEF || symbol.st_name >= names.size()) continue;
      const std::string_view rest = names.substr(symbol.st_name);
      if (rest.substr(0, rest.find('\0')) == name) return Export::yes;
    }
    return Export::no;
  }
  return Export::unknown;
}

// Looked up before loading: a library in the folder that is no plug-in (the
// framework's Qt module, say) is not mapped, nor are the libraries it needs;
// nor is a file cut short. FD is a regular file's.
Export ExportsPluginMain(int fd) {
  struct stat st;
  void* map = MAP_FAILED;
  if (fstat(fd, &st) == 0 && st.st_size >= SELFMAG) {
    map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  }
  if (map == MAP_FAILED) return Export::unknown;
  const std::string_view image(static_cast<const char*>(map), static_cast<size_t>(st.st_size));
  Export found = Export::unknown;
  const auto* ident = reinterpret_cast<const unsigned char*>(image.data());
  constexpr unsigned char kNativeOrder = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  if (std::memcmp(ident, ELFMAG, SELFMAG) != 0) {
    // no ELF file: dlopen says what it is
  } else if (image.size() < EI_NIDENT) {
    found = Export::damaged;  // an ELF file cut inside its first bytes
  } else if (ident[EI_DATA] == kNativeOrder) {
    constexpr std::string_view kMain = "REALPluginMain";
    if (ident[EI_CLASS] == ELFCLASS64) found = FindExport<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr, Elf64_Sym>(image, kMain);
    if (ident[EI_CLASS] == ELFCLASS32) found = FindExport<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr, Elf32_Sym>(image, kMain);
  }
  munmap(map, image.size());
  return found;
}

std::mutex loaded_mutex;
std::set<void*>& loaded() {
  static auto* handles = new std::set<void*>;
  return *handles;
}

}  // namespace

std::vector<std::filesystem::path> load_plugins(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // Whatever its kind: an entry that is no regular file is named below.
    if (it->path().extension() == ".so") files.push_back(it->path());
  }
  if (error) {
    Log("Plug-in folder cannot be read: " + folder.string());
    return {};
  }
  std::sort(files.begin(), files.end());

  std::vector<std::filesystem::path> ran;
  for (const auto& file : files) {
    // Never waits in the open, should the name stand for a FIFO by now.
    int open_error = 0;
    bool not_regular = false;
    const int fd = fileread::open_regular(file.string(), &open_error, &not_regular);
    if (fd < 0) {
      Log("Plug-in file cannot be opened: " + file.string() + ": " + fileread::reason_text(open_error, not_regular));
      continue;
    }
    const Export main_export = ExportsPluginMain(fd);
    close(fd);
    if (main_export == Export::damaged) {
      Log("Plug-in file is damaged: " + file.string());
      continue;
    }
    if (main_export == Export::no) {
      Log("Plug-in has no REALPluginMain: " + file.string());
      continue;
    }
    // Each plug-in keeps its symbols to itself; they reach the host only
    // through the resolver.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      // dlerror starts with the path it was given, which the line names already.
      const char* said = dlerror();
      std::string why = said ? said : "";
      const std::string named = file.string() + ": ";
      if (why.rfind(named, 0) == 0) why.erase(0, named.size());
      Log("Plug-in cannot be loaded: " + file.string() + (why.empty() ? std::string() : ": " + why));
      continue;
    }
    auto main = reinterpret_cast<REALPluginMainProc>(dlsym(handle, "REALPluginMain"));
    if (main == nullptr) {
      Log("Plug-in has no REALPluginMain: " + file.string());
      dlclose(handle);
      continue;
    }
    {
      std::lock_guard lock(loaded_mutex);
      if (!loaded().insert(handle).second) {
        dlclose(handle);  // drops the reference this dlopen added
        continue;
      }
    }
    CallFrame frame;
    main(resolver());
    try {
      frame.finish();
    } catch (const std::exception& e) {
      Log("Plug-in raised while registering: " + file.string() + ": " + e.what());
    }
    ran.push_back(file);
  }
  return ran;
}

std::filesystem::path bundle_plugin_folder() {
  std::filesystem::path exe = framework::ExecutableFile()->path();
  std::filesystem::path macos = exe.parent_path();
  std::filesystem::path contents = macos.parent_path();
  if (macos.filename() == "MacOS" && contents.filename() == "Contents" &&
      contents.parent_path().extension() == ".app") {
    return contents / "Frameworks";
  }
  return macos / "Updater Libs";
}

}  // namespace pluginhost
