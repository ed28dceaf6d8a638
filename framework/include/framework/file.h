#pragma once
// Reading files (relative to the assets folder when one is set) from frame-polled routines,
// and loading images and textures from them.

#include <coroutine>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "framework/image.h"
#include "framework/texture.h"
#include "support/error.h"
#include "support/frame_task.h"
#include "window/file.h"

namespace framework {

// A failed file read. Only IOError occurs on this platform. A failed FileResult holds it as
// the payload of its support::Error, whose message is display() and whose kind is
// NotFound, PermissionDenied or Io.
struct FileError {
  window::FileError kind;
  std::string path;

  // "Couldn't load file <path>: Error: IOError(<system error>)"
  std::string display() const;
  std::string debug() const;
  // As an error value of the rest of the program, carrying this record.
  support::Error to_error() const;
  bool operator==(const FileError&) const = default;
};

using FileResult = support::Result<std::vector<std::uint8_t>>;

// The shared slot a file read completes into.
struct FileLoadSlot {
  std::mutex lock;
  std::optional<FileResult> value;
};

// Starts reading the whole file; on this platform the read completes before it returns.
std::shared_ptr<FileLoadSlot> begin_file_load(const std::string& path);

// Takes the outcome out of the slot: ready once (the first poll after the read), then
// pending again. Awaitable from a frame-polled routine; code without frame polls (workers)
// calls poll() directly, which is ready at once.
class FileLoadingFuture {
 public:
  explicit FileLoadingFuture(std::shared_ptr<FileLoadSlot> slot) : slot_(std::move(slot)) {}

  std::optional<FileResult> poll();

  bool await_ready() const;
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    h.promise().suspend_here(
        h, [](const void* s) { return has_value(static_cast<const FileLoadSlot*>(s)); }, slot_.get());
  }
  FileResult await_resume();

 private:
  static bool has_value(const FileLoadSlot* slot);
  std::shared_ptr<FileLoadSlot> slot_;
};

// Reads a file, joined to the assets folder when one is set (an absolute path stands alone).
FileLoadingFuture load_file(const std::string& path);
support::FrameTask<support::Result<Image>> load_image(std::string path);
support::FrameTask<support::Result<Texture2D>> load_texture(std::string path);

}  // namespace framework
