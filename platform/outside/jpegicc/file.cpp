#include "jpegicc/jpegicc.h"

#include "fileread/fileread.h"
#include "filewrite/filewrite.h"

#include <cstring>
#include <utility>

namespace jpegicc {

Bytes read_file(const std::filesystem::path& path, std::size_t limit, std::string_view use) {
  fileread::ByteRead read = fileread::read_file<Bytes>(path.string(), limit);
  if (read.past_limit()) throw Error(read.failure(path.string(), use));
  if (!read.ok()) throw Error((read.opened ? "cannot read " : "cannot open ") + path.string() + ": " + read.reason());
  return std::move(read.bytes);
}

void write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  write_file(path, std::span(&bytes, 1));
}

void write_file(const std::filesystem::path& path, std::span<const std::span<const std::uint8_t>> pieces) {
  std::vector<std::string_view> views;
  views.reserve(pieces.size());
  for (const std::span<const std::uint8_t> piece : pieces)
    views.emplace_back(reinterpret_cast<const char*>(piece.data()), piece.size());
  // Written beside the target, flushed to the disk and renamed over it, so a
  // failed write, a crash or a power cut leaves the old file or the new one,
  // never a half or empty one.
  const std::string target = path.string();
  const filewrite::Replaced replaced = filewrite::replace_file(target, views, filewrite::Sync::data_and_folder);
  if (replaced.ok()) return;
  throw Error((replaced.created ? "cannot write " : "cannot create ") + target + ": " + std::strerror(replaced.error));
}

}  // namespace jpegicc
