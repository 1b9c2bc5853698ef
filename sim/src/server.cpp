#include <sim/server.h>

#include "link.h"
#include "serving.h"

#include "filewrite/filewrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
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
  // Readers never see half a file: written beside it, then renamed.
  const filewrite::Replaced replaced = filewrite::replace_file(path, device.intel_hex(), filewrite::Sync::none);
  if (!replaced.ok()) throw DumpError("cannot write " + path + ": " + std::strerror(replaced.error));
}

namespace {

// The file the probe made, to be removed again by a simulator refused before
// it is ready, and only while it is still that file.
struct MadeFile {
  dev_t device = 0;
  ino_t inode = 0;
  bool made = false;
};

// Finds out before the device is published whether the dump can go to PATH,
// without touching a dump that is there: a simulator refused afterwards (its
// name taken) must leave another's dump as it was.
MadeFile probe_dump(const std::string& path) {
  MadeFile file;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  file.made = fd >= 0;
  // Without waiting: a FIFO in its place has no reader.
  if (!file.made && errno == EEXIST) fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw DumpError("cannot write " + path + ": " + std::strerror(errno));
  struct stat st {};
  if (file.made && ::fstat(fd, &st) == 0) {
    file.device = st.st_dev;
    file.inode = st.st_ino;
  } else {
    file.made = false;
  }
  ::close(fd);
  return file;
}

void remove_made(const std::string& path, const MadeFile& file) {
  struct stat st {};
  if (file.made && ::lstat(path.c_str(), &st) == 0 && st.st_dev == file.device && st.st_ino == file.inode)
    ::unlink(path.c_str());
}

}  // namespace

void serve_virtual(Device& device, std::mutex& mutex, int stop_fd, const std::string& dir,
                   const std::function<void(const std::string&)>& ready) {
  // A dump that cannot be written is refused before any host can find the device.
  const std::string& dump = device.config().dump_file;
  const MadeFile made = dump.empty() ? MadeFile{} : probe_dump(dump);
  std::optional<hidbus::VirtualDevice> published;
  try {
    published.emplace(device.config().name, device_info(device.config()), dir);
    // The memory it starts with, before anything is served.
    if (!dump.empty()) write_dump(device, dump);
  } catch (...) {
    remove_made(dump, made);
    throw;
  }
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
