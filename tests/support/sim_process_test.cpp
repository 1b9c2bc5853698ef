// What a test sees when bootloader-sim does not get ready: a clear failure
// naming what the program said, not a test that runs on without a device.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "sim_process.h"

namespace {

using namespace std::chrono_literals;

struct NotReadyCase {
  friend void PrintTo(const NotReadyCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::vector<std::string> script;  // for /bin/sh -c
  const char* said;
};

class SimNotReadyTest : public testing::TestWithParam<NotReadyCase> {};

// Constructing SimProcess must throw SimNotReady within the 300 ms limit; reaching FAIL means a
// ready line was accepted, and the message prints it.
TEST_P(SimNotReadyTest, FailsNamingWhatItSaid) {
  try {
    testsupport::SimProcess sim("/bin/sh", GetParam().script, {}, 300ms);
    FAIL() << "ready: " << sim.ready_line();
  } catch (const testsupport::SimNotReady& e) {
    // The message names the program and the limit, then quotes the line the program printed or
    // says no line came.
    EXPECT_NE(std::string(e.what()).find("/bin/sh did not get ready within 300 ms: "), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(GetParam().said), std::string::npos) << e.what();
  }
}

// The cases are no output, a different first line, output after the limit, a ready line without a
// path, and ready text that is not at the line's start.
INSTANTIATE_TEST_SUITE_P(
    Programs, SimNotReadyTest,
    testing::Values(NotReadyCase{"EndsSilently", {"-c", "exit 0"}, "no line"},
                    NotReadyCase{"SaysSomethingElseFirst", {"-c", "echo busy; echo ready virtual:x"}, "'busy'"},
                    NotReadyCase{"TakesLongerThanTheLimit", {"-c", "sleep 5; echo ready virtual:x"}, "no line"},
                    NotReadyCase{"ReadyWithoutAPath", {"-c", "echo ready; sleep 5"}, "'ready'"},
                    NotReadyCase{
                        "ReadyNotAtTheStart", {"-c", "echo not ready virtual:x; sleep 5"}, "'not ready virtual:x'"}),
    [](const testing::TestParamInfo<NotReadyCase>& info) { return info.param.name; });

TEST(SimProcessTest, TakesThePathFromTheReadyLine) {
  // exec puts sleep in the shell's place, so the program stays running while the test reads its
  // ready line and path.
  testsupport::SimProcess sim("/bin/sh", {"-c", "echo ready virtual:dev1; exec sleep 5"}, {}, 5s);
  EXPECT_EQ(sim.ready_line(), "ready virtual:dev1");
  EXPECT_EQ(sim.path(), "virtual:dev1");
}

}  // namespace
