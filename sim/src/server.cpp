#include <sim/server.h>

#include "link.h"
#include "serving.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace sim {

hidbus::DeviceInfo device_info(const Config& config) {
  hidbus::DeviceInfo info;
  info.vendor_id = config.vendor_id;
  info.product_id = config.product_id;
  info.version = config.version;
  info.manufacturer = config.manufacturer;
  info.product = config.product;
  info.serial_number = config.serial_number;
  info.max_input_report = kPacketSize;
  info.max_output_report = kPacketSize;
  info.usage_page = 0xFF00;
  info.usage = 0x0001;
  return info;
}

void write_dump(const Device& device, const std::string& path) {
  // Readers never see half a file: write beside it, then rename.
  const std::string temp = path + ".tmp";
  const std::string text = device.intel_hex();
  const auto fail = [&](int error) {
    ::unlink(temp.c_str());
    throw DumpError("cannot write " + path + ": " + std::strerror(error));
  };
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw DumpError("cannot write " + path + ": " + std::strerror(errno));
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      ::close(fd);
      fail(error);
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) fail(errno);
  if (std::rename(temp.c_str(), path.c_str()) != 0) fail(errno);
}

namespace {

// Finds out before the device is published whether the dump can go to PATH,
// without touching a dump that is there: a simulator refused afterwards (its
// name taken) must leave another's dump as it was. True when this made the file.
bool probe_dump(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  const bool made = fd >= 0;
  // Without waiting: a FIFO in its place has no reader.
  if (!made && errno == EEXIST) fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw DumpError("cannot write " + path + ": " + std::strerror(errno));
  ::close(fd);
  return made;
}

}  // namespace

void serve_virtual(Device& device, std::mutex& mutex, int stop_fd, const std::string& dir,
                   const std::function<void(const std::string&)>& ready) {
  // A dump that cannot be written is refused before any host can find the device.
  const std::string& dump = device.config().dump_file;
  const bool made = !dump.empty() && probe_dump(dump);
  std::optional<hidbus::VirtualDevice> published;
  try {
    published.emplace(device.config().name, device_info(device.config()), dir);
  } catch (...) {
    if (made) ::unlink(dump.c_str());
    throw;
  }
  // The memory it starts with, before anything is served.
  if (!dump.empty()) write_dump(device, dump);
  if (ready) ready(published->info().path);
  detail::VirtualLink link(*published);
  detail::serve(device, mutex, link, stop_fd);
}

Device make_device(Config config) {
  Device device(std::move(config));
  if (!device.config().fill_file.empty()) device.fill(read_intel_hex_file(device.config().fill_file));
  if (device.config().verbose) {
    device.set_log([](const std::string& line) { std::fprintf(stderr, "bootloader-sim: %s\n", line.c_str()); });
  }
  return device;
}

InProcessDevice::InProcessDevice(Config config, hidbus::Bus& bus) : device_(make_device(std::move(config))), bus_(bus) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
  wake_read_.reset(ends[0]);
  wake_write_.reset(ends[1]);
  if (!device_.config().dump_file.empty()) write_dump(device_, device_.config().dump_file);
  hidbus::AttachedDevice attached = bus_.attach(device_info(device_.config()));
  if (!attached.device_fd) throw std::system_error(errno, std::generic_category(), "cannot attach the device");
  path_ = attached.path;
  thread_ = std::thread([this, fd = std::move(attached.device_fd)]() mutable {
    detail::InprocLink link(bus_, path_, std::move(fd));
    try {
      detail::serve(device_, mutex_, link, wake_read_.get());
    } catch (const DumpError& e) {
      // Nobody waits on the thread to hear it; the test's output does.
      std::fprintf(stderr, "sim: %s\n", e.what());
    }
  });
}

InProcessDevice::~InProcessDevice() { stop(); }

void InProcessDevice::stop() {
  if (thread_.joinable()) {
    char byte = 1;
    ssize_t ignored = ::write(wake_write_.get(), &byte, 1);
    (void)ignored;
    thread_.join();
  }
  bus_.detach(path_);
}

}  // namespace sim
