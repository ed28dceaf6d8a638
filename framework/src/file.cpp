/*
 * Loads files into a lock-protected slot and exposes the outcome as an awaitable future. The read
 * happens inside begin_file_load, so the slot is already filled when load_file returns and a first
 * co_await continues without suspending. The image and texture loaders await the bytes, pass a
 * read error on unchanged and otherwise decode.
 */
#include "framework/file.h"

#include <fmt/format.h>

#include <filesystem>

#include "framework/context.h"
#include "support/panic.h"

namespace framework {

std::string FileError::display() const {
  return fmt::format("Couldn't load file {}: Error: {}", path, kind.display());
}

std::string FileError::debug() const {
  return fmt::format("FileError {{ kind: {}, path: \"{}\" }}", kind.display(), path);
}

support::Error FileError::to_error() const {
  // Attaching the FileError keeps its path and kind with the error, next to the display text.
  return support::Error(display(), kind.error_kind()).attach(*this);
}

std::shared_ptr<FileLoadSlot> begin_file_load(const std::string& path) {
  auto slot = std::make_shared<FileLoadSlot>();
  auto read = window::load_file_native(path);
  FileResult r;
  if (read) {
    r = std::move(*read);
  } else {
    const auto* native = read.error().payload<window::FileError>();
    // An error that carries no window::FileError payload falls back to a default one, so the path
    // is still reported.
    r = std::unexpected(FileError{native ? *native : window::FileError{}, path}.to_error());
  }
  std::lock_guard lock(slot->lock);
  slot->value = std::move(r);
  return slot;
}

std::optional<FileResult> FileLoadingFuture::poll() {
  std::lock_guard lock(slot_->lock);
  std::optional<FileResult> out = std::move(slot_->value);
  // Moving from an optional leaves it engaged, so without this reset a second poll would return a
  // moved-from result instead of nothing.
  slot_->value.reset();
  return out;
}

bool FileLoadingFuture::has_value(const FileLoadSlot* slot) {
  auto* s = const_cast<FileLoadSlot*>(slot);
  std::lock_guard lock(s->lock);
  return s->value.has_value();
}

bool FileLoadingFuture::await_ready() const { return has_value(slot_.get()); }

FileResult FileLoadingFuture::await_resume() {
  // The result is handed over once; awaiting the same future again finds the slot empty and ends
  // in the panic below.
  auto v = poll();
  if (!v) support::panic("a file load was resumed before its read completed");
  return std::move(*v);
}

FileLoadingFuture load_file(const std::string& path) {
  // Workers read files too, so the folder comes from the locked copy, not the context.
  std::string full = path;
  // Folder "assets" and path "a.png" give "assets/a.png". An absolute path replaces the folder, as
  // the filesystem join operator defines.
  if (auto folder = current_assets_folder()) full = (std::filesystem::path(*folder) / path).string();
  return FileLoadingFuture(begin_file_load(full));
}

// The path is taken by value so that the coroutine frame owns it across suspensions.
support::FrameTask<support::Result<Image>> load_image(std::string path) {
  FileResult bytes = co_await load_file(path);
  if (!bytes) co_return std::unexpected(std::move(bytes).error());
  co_return Image::from_file_with_format(*bytes, std::nullopt);
}

support::FrameTask<support::Result<Texture2D>> load_texture(std::string path) {
  FileResult bytes = co_await load_file(path);
  if (!bytes) co_return std::unexpected(std::move(bytes).error());
  co_return Texture2D::from_file_with_format(*bytes, std::nullopt);
}

}  // namespace framework
