/*
 * Checks the UI script support at three levels: parse_script turning text into numbered actions or
 * a line-naming error, ScriptedUser acting a script out inside a headless run through the idle
 * hook, and the sample program run as a separate process with the script named by
 * FRAMEWORK_SCRIPT. The in-process tests share RunEmptyApp, whose only control can never be
 * pressed, so a script's time limits decide how it ends. The process tests compare the sample's
 * transcript on its output and its exit code, 2 for a script that is refused before the start.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/ui/headless.h"
#include "framework/ui/push_button.h"
#include "framework/ui/run.h"
#include "framework/ui/script.h"
#include "framework/ui/window.h"
#include "process_run.h"
#include "scratch_dir.h"

using namespace framework;
using namespace std::string_literals;

namespace {

struct LineCase {
  const char* text;
  ui::ScriptLine expected;
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.text; }
};

class ScriptParse : public ::testing::TestWithParam<LineCase> {};

// The comment line and blank line are skipped but still counted, so the one action must carry
// number 3; the CRLF ending must not leave a CR in the last field.
TEST_P(ScriptParse, ReadsOneActionALine) {
  std::vector<ui::ScriptLine> lines = ui::parse_script(std::string("# comment\n\n") + GetParam().text + "\r\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].number, 3);
  EXPECT_EQ(lines[0].verb, GetParam().expected.verb);
  EXPECT_EQ(lines[0].target, GetParam().expected.target);
  EXPECT_EQ(lines[0].text, GetParam().expected.text);
}

// The first word is the verb, the second the target, and the rest is kept whole as text, inner
// spaces included; leading spaces on the line are dropped. The number in each expected line is not
// compared.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptParse,
    ::testing::Values(LineCase{"press mainWindow.StartButton", {0, "press", "mainWindow.StartButton", ""}},
                      LineCase{"type ConsoleWindow.iAddress &h1400", {0, "type", "ConsoleWindow.iAddress", "&h1400"}},
                      LineCase{"type W.F two  words", {0, "type", "W.F", "two  words"}},
                      LineCase{"type W.F", {0, "type", "W.F", ""}},
                      LineCase{"  key mainWindow Escape", {0, "key", "mainWindow", "Escape"}},
                      LineCase{"menu FileQuit", {0, "menu", "FileQuit", ""}},
                      LineCase{"close ConsoleWindow", {0, "close", "ConsoleWindow", ""}},
                      LineCase{"screenshot start", {0, "screenshot", "start", ""}},
                      LineCase{"wait 1500", {0, "wait", "1500", ""}}),
    [](const auto& info) { return "Line" + std::to_string(info.index); });

struct BadLineCase {
  std::string text;
  const char* why;  // the message after "line 2: "
  friend void PrintTo(const BadLineCase& c, std::ostream* os) { *os << testing::PrintToString(c.text); }
};

class ScriptParseError : public ::testing::TestWithParam<BadLineCase> {};

TEST_P(ScriptParseError, NamesTheLine) {
  try {
    ui::parse_script("press a.b\n" + GetParam().text);
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(e.what(), std::string("line 2: ") + GetParam().why);
  }
}

// A wait needs a plain count of milliseconds: a sign, a word or too large a number such as
// 123456789 are all refused. Bytes that cannot stand in a message are written as \xNN.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptParseError,
    ::testing::Values(BadLineCase{"push a.b", "unknown action \"push\""},
                      BadLineCase{"press", "\"press\" needs a target"},
                      BadLineCase{"press mainWindow", "\"press\" needs WINDOW.CONTROL"},
                      BadLineCase{"type noDot text", "\"type\" needs WINDOW.CONTROL"},
                      BadLineCase{"key mainWindow", "\"key\" needs a window and a key"},
                      BadLineCase{"close a b", "unexpected \"b\""}, BadLineCase{"wait", "\"wait\" needs a target"},
                      BadLineCase{"wait soon", "\"wait\" needs milliseconds, not \"soon\""},
                      BadLineCase{"wait -5", "\"wait\" needs milliseconds, not \"-5\""},
                      BadLineCase{"wait 123456789", "\"wait\" needs milliseconds, not \"123456789\""},
                      BadLineCase{"wait 5 s", "unexpected \"s\""},
                      // The message is a C string: a NUL byte in what it
                      // quotes must not end it there.
                      BadLineCase{"pre\0ss a.b"s, "unknown action \"pre\\x00ss\""},
                      BadLineCase{"close a \0b\x1B"s, "unexpected \"\\x00b\\x1B\""}),
    [](const auto& info) { return "Line" + std::to_string(info.index); });

class EmptyWindow : public Window {
 public:
  static const ClassRecord& class_record() { return subclass_record<EmptyWindow, Window>("EmptyWindow"); }

 protected:
  // The one control is disabled, so "press EmptyWindow.Off" can never be done.
  void CreateControls() override { AddControl<PushButton>("Off", {.Enabled = false}); }
};

class EmptyApp : public Application {
 public:
  static const ClassRecord& class_record() { return subclass_record<EmptyApp, Application>("EmptyApp"); }
  void Event_Open() override { ImplicitWindow<EmptyWindow>(); }
};

// Runs EmptyApp headless with `user` acting; its exit code.
int RunEmptyApp(ui::ScriptedUser& user) {
  // No display is used; each idle pass goes to the user, which may set the timeout so the loop
  // wakes again to retry a line or move on.
  headless::HeadlessBackend backend;
  ui::Startup s;
  s.make_application = [] { return Ref<Application>(make<EmptyApp>()); };
  s.idle_hook = [&user](std::optional<Duration>& timeout) { return user.on_idle(timeout); };
  return ui::run_application(backend, s);
}

// With a 30 ms limit per line, the press fails the script and the application still ends with exit
// code 0: the failure is only seen through failed() and failure().
TEST(ScriptedUserTest, LineThatCannotBeDoneInTimeFailsTheScriptAndQuits) {
  ui::ScriptedUser user(ui::parse_script("press EmptyWindow.Off\n"), std::chrono::milliseconds(30));
  EXPECT_EQ(RunEmptyApp(user), 0);
  EXPECT_TRUE(user.failed());
  EXPECT_NE(user.failure().find("line 1"), std::string::npos) << user.failure();
}

// A wait holds the next line back for its time, however short the lines' limit.
TEST(ScriptedUserTest, WaitHoldsTheNextLineBackBeyondTheLineLimit) {
  ui::ScriptedUser user(ui::parse_script("wait 150\npress EmptyWindow.Off\n"), std::chrono::milliseconds(30));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunEmptyApp(user), 0);
  // The wait's 150 ms and then the press's 30 ms limit must both pass before the run ends.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150 + 30));
  EXPECT_NE(user.failure().find("line 2"), std::string::npos) << user.failure();
}

// Runs the sample application with the script at `path`; returns its exit
// code (-1 when it had to be stopped) and its output, standard output first.
// env takes away whatever would have it choose the Qt backend.
std::pair<int, std::string> run_sample_with(const std::filesystem::path& path) {
  // The run is stopped after 30 seconds; UI_SAMPLE names the sample program.
  const testsupport::Outcome run =
      testsupport::Run({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                        "FRAMEWORK_UI=headless", "FRAMEWORK_SCRIPT=" + path.string(), UI_SAMPLE},
                       {}, std::chrono::seconds(30));
  return {run.exit_code, run.out + run.err};
}

std::pair<int, std::string> run_sample(const std::string& script) {
  // The scratch folder outlives the run, so the script file exists for as long as the sample reads
  // it.
  const testsupport::ScratchDir dir;
  const std::filesystem::path path = dir / "script.txt";
  std::ofstream(path) << script;
  return run_sample_with(path);
}

TEST(ScriptRunnerTest, WholeProcessActsOutTheScriptAndWritesTheTranscript) {
  auto [code, out] = run_sample(
      "type sampleWindow.name World\n"
      "press sampleWindow.GoButton\n"
      "screenshot after\n"
      "menu FileQuit\n");
  EXPECT_EQ(code, 0) << out;
  const char* expected[] = {
      "window sampleWindow shown\n",
      "enabled sampleWindow.GoButton False\n",
      "progress sampleWindow.bar 500\n",
      "label sampleWindow.info \"Hello, World.\"\n",
      "msgbox \"Done.\"\n",
      "screenshot after\n",
      "  field sampleWindow.name \"World\" 20,44 180x22\n",
      "  canvas sampleWindow.picture 220,14 80x60 | erase | picture 40x20 from 0,0 40x20 into 0,0 80x60\n",
      "window sampleWindow closed\n",
  };
  // Each expected line is searched for from just past where the one before it was found, so lines
  // must appear in this order, with other output allowed between them.
  std::size_t at = 0;
  for (const char* line : expected) {
    std::size_t found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << line << "in:\n" << out;
    at = found + 1;
  }
}

// A script that cannot be read, or that holds more than 1 MiB (one that never
// ends among them), stops the start as a bad one does, before any window opens
// and waits for a user who is not there.
TEST(ScriptRunnerTest, UnreadableScriptStopsTheStartWithExitCode2) {
  const testsupport::ScratchDir dir;
  const std::filesystem::path past = dir / "past.txt";
  // The temporary stream creates an empty file and closes it at once.
  std::ofstream{past};
  std::filesystem::resize_file(past, 1048577);  // sparse: no disk used
  const std::string larger = " is larger than 1048576 bytes, the most the framework reads of a script";
  // A missing file and a folder give the system's error text; /dev/zero never ends and past is one
  // byte over the bound, so both give the size message. Each must yield exit code 2 and exactly
  // that one line.
  for (const auto& [path, line] : {
           std::pair{dir / "missing.txt",
                     "cannot read " + (dir / "missing.txt").string() + ": No such file or directory"},
           std::pair{dir.path(), "cannot read " + dir.path().string() + ": Is a directory"},
           std::pair{std::filesystem::path("/dev/zero"), "/dev/zero" + larger},
           std::pair{past, past.string() + larger},
       }) {
    auto [code, out] = run_sample_with(path);
    EXPECT_EQ(code, 2) << out;
    EXPECT_EQ(out, "FRAMEWORK_SCRIPT: " + line + "\n");
  }
}

// A script of exactly 1 MiB is acted out.
TEST(ScriptRunnerTest, ScriptOfOneMiBIsActedOut) {
  const std::string last = "menu FileQuit\n";
  // One "#", 1048560 x's, a newline and the 14-byte last line add up to exactly 1048576 bytes.
  std::string script = "#" + std::string(1048576 - 1 - 1 - last.size(), 'x') + "\n" + last;
  ASSERT_EQ(script.size(), 1048576u);
  auto [code, out] = run_sample(script);
  // Only the first 500 characters are printed, since the output may be large.
  EXPECT_EQ(code, 0) << out.substr(0, 500);
  EXPECT_NE(out.find("window sampleWindow closed"), std::string::npos) << out.substr(0, 500);
}

TEST(ScriptRunnerTest, BadScriptStopsTheStartWithExitCode2) {
  // An unknown verb is refused while parsing, before any window opens, with the same line-naming
  // message parse_script gives.
  auto [code, out] = run_sample("frobnicate sampleWindow\n");
  EXPECT_EQ(code, 2);
  EXPECT_NE(out.find("line 1: unknown action \"frobnicate\""), std::string::npos) << out;
}

}  // namespace
