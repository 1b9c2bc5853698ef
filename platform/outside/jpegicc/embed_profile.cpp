/*
 * Builds a JPEG file with a new embedded colour profile as a list of spans, without copying the
 * image. The pieces are the start of image, the leading APP0 segments, the new APP2 chunks, every
 * other segment before the scan except old profile chunks, and then everything from the scan on.
 * Only the chunk headers are new bytes, kept in EmbeddedFile::headers; joined concatenates the
 * pieces when one buffer is wanted.
 */
#include "jpegicc/jpegicc.h"
#include "segments.h"

#include <algorithm>
#include <string>

namespace jpegicc {

namespace {

constexpr std::size_t kChunkHeadBytes = 4 + kIccHeaderBytes;  // marker, length field, tag

void add_chunks(EmbeddedFile& out, std::span<const std::uint8_t> profile) {
  static constexpr char kTag[] = "ICC_PROFILE";  // written with its terminating 0
  // Rounded up: a 70000-byte profile gives (70000 + 65518) / 65519 = 2 chunks, of 65519 and 4481
  // bytes. An empty profile gives 0 chunks, so the file is left without one.
  const std::size_t count = (profile.size() + kMaxChunkBytes - 1) / kMaxChunkBytes;
  // Room for every header first: the pieces point into it.
  out.headers.reserve(count * kChunkHeadBytes);
  for (std::size_t i = 0; i < count; ++i) {
    const std::span<const std::uint8_t> data =
        profile.subspan(i * kMaxChunkBytes, std::min(kMaxChunkBytes, profile.size() - i * kMaxChunkBytes));
    // The length field counts itself and the tag, sequence number and count, but not the two
    // marker bytes.
    const std::size_t length = 2 + kIccHeaderBytes + data.size();
    Bytes& head = out.headers;
    const std::size_t at = head.size();
    head.push_back(0xFF);
    head.push_back(kMarkerAPP2);
    head.push_back(static_cast<std::uint8_t>(length >> 8));
    head.push_back(static_cast<std::uint8_t>(length & 0xFF));
    head.insert(head.end(), std::begin(kTag), std::end(kTag));
    head.push_back(static_cast<std::uint8_t>(i + 1));
    // Fits in a byte because embed_icc_profile_pieces refuses profiles over kMaxProfileBytes
    // before calling here.
    head.push_back(static_cast<std::uint8_t>(count));
    out.pieces.push_back(std::span<const std::uint8_t>(head).subspan(at, kChunkHeadBytes));
    out.pieces.push_back(data);
  }
}

}  // namespace

Bytes EmbeddedFile::joined() const {
  std::size_t size = 0;
  // Summed first so the output is allocated once.
  for (const std::span<const std::uint8_t> piece : pieces) size += piece.size();
  Bytes out;
  out.reserve(size);
  for (const std::span<const std::uint8_t> piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

EmbeddedFile embed_icc_profile_pieces(std::span<const std::uint8_t> jpeg, std::span<const std::uint8_t> profile) {
  if (profile.size() > kMaxProfileBytes)
    throw Error("profile of " + std::to_string(profile.size()) + " bytes is longer than a JPEG file can embed (" +
                std::to_string(kMaxProfileBytes) + ")");
  const SegmentWalk walk = walk_segments(jpeg);
  if (!walk.reached_scan) throw Error("not a JPEG file, or its segments are damaged before the image data");

  EmbeddedFile out;
  // The start of image, where the walk found it.
  out.pieces.push_back(jpeg.first(2));

  // Readers expect the JFIF (and JFXX) APP0 segments right after the start
  // of image, so the profile goes behind them.
  auto segment = walk.segments.begin();
  for (; segment != walk.segments.end() && segment->marker == kMarkerAPP0; ++segment)
    out.pieces.push_back(jpeg.subspan(segment->offset, segment->size));
  add_chunks(out, profile);
  for (; segment != walk.segments.end(); ++segment)
    if (!is_icc_chunk(*segment)) out.pieces.push_back(jpeg.subspan(segment->offset, segment->size));

  // From the first scan's offset to the end of the buffer, so the image data and whatever follows
  // it are copied unchanged.
  out.pieces.push_back(jpeg.subspan(walk.scan_offset));
  return out;
}

Bytes embed_icc_profile(std::span<const std::uint8_t> jpeg, std::span<const std::uint8_t> profile) {
  return embed_icc_profile_pieces(jpeg, profile).joined();
}

}  // namespace jpegicc
