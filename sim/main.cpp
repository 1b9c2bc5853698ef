// bootloader-sim: one simulated HID bootloader device on the HID bus, served
// until SIGINT or SIGTERM.

#include <sim/sim.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The read end goes to serve_virtual as stop_fd; the signal handler writes to the write end.
int stop_pipe[2] = {-1, -1};

void on_signal(int) {
  char byte = 1;
  // A single write is async-signal-safe. The pipe is non-blocking, so a full pipe cannot hang the
  // handler, and a full pipe already holds a wake-up byte.
  ssize_t ignored = ::write(stop_pipe[1], &byte, 1);
  (void)ignored;
}

}  // namespace

int main(int argc, char** argv) {
  sim::ParsedArgs args;
  try {
    args = sim::parse_args(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const sim::ConfigError& e) {
    std::fprintf(stderr, "bootloader-sim: %s\n(bootloader-sim --help lists the options)\n", e.what());
    // Exit code 2 means bad arguments or a bad fill file; 1 means a failure at run time.
    return 2;
  }
  if (args.help) {
    std::fputs(sim::usage().c_str(), stdout);
    return 0;
  }

  try {
    // The device and its fill file are built before the pipe and handlers exist, so a bad --fill
    // ends with code 2 and nothing is published.
    sim::Device device = sim::make_device(args.config);

    if (::pipe2(stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
      std::perror("bootloader-sim: pipe2");
      return 1;
    }
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // With SIGPIPE ignored, a write to a closed pipe or socket fails with EPIPE instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);

    std::mutex mutex;
    sim::serve_virtual(device, mutex, stop_pipe[0], {}, [](const std::string& path) {
      // Flushed so that a process reading stdout through a pipe sees the ready line at once.
      std::printf("ready %s\n", path.c_str());
      std::fflush(stdout);
    });
    if (args.config.verbose) {
      std::fprintf(stderr, "bootloader-sim: %llu packets, %llu bytes outside every region\n",
                   static_cast<unsigned long long>(device.packets()),
                   static_cast<unsigned long long>(device.ignored_bytes()));
    }
    return 0;
  } catch (const sim::DumpError& e) {
    std::fprintf(stderr, "bootloader-sim: --dump: %s\n", e.what());
    return 1;
  } catch (const sim::HexError& e) {
    std::fprintf(stderr, "bootloader-sim: --fill: %s\n", e.what());
    return 2;
  } catch (const sim::ConfigError& e) {
    std::fprintf(stderr, "bootloader-sim: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bootloader-sim: %s\n", e.what());
    return 1;
  }
}
