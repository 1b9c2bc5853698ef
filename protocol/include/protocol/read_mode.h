#pragma once
// How ReadCommand waits for an answer.

#include <cstdint>

namespace HID {

// How long ReadCommand waits for an answer on the mac link, in ticks. Step 7
// gives each answer this long too: a device that has not answered by then
// never will.
inline constexpr int64_t kReadCommandTicks = 120;
// How long ReadCommand waits for an answer on the win link, in milliseconds.
inline constexpr int32_t kWinReadCommandMilliseconds = 1000;
// How long a caller waits, reading again and again, for an answer from a
// device that may still be erasing: erasing a large part takes seconds. Step 5
// and the service console's commands give up after it.
inline constexpr int64_t kEraseAnswerTicks = 30 * 60;

enum class ReadMode {
  // Waits for an answer up to the link's time-out (kReadCommandTicks on the
  // mac link, kWinReadCommandMilliseconds on the win link) and gives nil only
  // then.
  Waiting,
  // Gives pending events one turn, then takes what has arrived or gives nil
  // (mac). The win link reads as it does when waiting.
  Immediate,
};

}  // namespace HID
