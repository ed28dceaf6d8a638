#pragma once
// One interface over the sources of charts and resource packs: a folder, a zip archive
// held in memory, or a folder inside the assets folder. Paths are relative to the
// source's root; reads run on the runtime's blocking pool.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <asio/awaitable.hpp>

#include "support/error.h"

namespace quil::fs {

using Bytes = std::vector<std::uint8_t>;
using support::Result;

// Limits on outside input: an archive is read whole into memory, and so is every entry.
inline constexpr std::uint64_t kMaxArchiveBytes = 1ull << 30;  // 1 GiB
inline constexpr std::uint64_t kMaxEntries = 65535;
inline constexpr std::uint64_t kMaxFileBytes = 512ull << 20;  // 512 MiB

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The whole file; a missing file is an error of kind NotFound.
  virtual asio::awaitable<Result<Bytes>> load_file(std::string path) = 0;
  virtual asio::awaitable<Result<bool>> exists(std::string path) = 0;
  // Names at the source's root, each usable with load_file and exists.
  virtual Result<std::vector<std::string>> list_root() = 0;
  virtual std::unique_ptr<FileSystem> clone_box() const = 0;

  // The concrete object when it is a T, else nullptr.
  template <class T>
  T* as_any() {
    return dynamic_cast<T*>(this);
  }
};

// A folder on disk. Every path is joined with join_inside, and files are opened beneath
// the root without following links out of it.
class DirFileSystem final : public FileSystem {
 public:
  // The path must name a folder ("not dir").
  static Result<DirFileSystem> open(std::filesystem::path root);

  asio::awaitable<Result<Bytes>> load_file(std::string path) override;
  asio::awaitable<Result<bool>> exists(std::string path) override;
  Result<std::vector<std::string>> list_root() override;
  std::unique_ptr<FileSystem> clone_box() const override;

  const std::filesystem::path& root() const { return *root_; }

 private:
  explicit DirFileSystem(std::shared_ptr<const std::filesystem::path> root) : root_(std::move(root)) {}
  std::shared_ptr<const std::filesystem::path> root_;
};

// A zip archive held in memory. When the archive has exactly one top-level folder entry,
// paths are taken relative to it. Clones share the archive and its lock.
class ZipFileSystem final : public FileSystem {
 public:
  static Result<ZipFileSystem> open(Bytes bytes);

  asio::awaitable<Result<Bytes>> load_file(std::string path) override;
  asio::awaitable<Result<bool>> exists(std::string path) override;
  Result<std::vector<std::string>> list_root() override;
  std::unique_ptr<FileSystem> clone_box() const override;

  const std::string& prefix() const { return prefix_; }

  struct Archive;

 private:
  ZipFileSystem(std::string prefix, std::shared_ptr<Archive> archive)
      : prefix_(std::move(prefix)), archive_(std::move(archive)) {}
  std::string prefix_;
  std::shared_ptr<Archive> archive_;
};

// A folder inside the assets folder; `prefix` (such as "respack/") is put before every
// path, and the result must stay inside the assets folder.
class AssetFileSystem final : public FileSystem {
 public:
  explicit AssetFileSystem(std::string prefix) : prefix_(std::move(prefix)) {}

  asio::awaitable<Result<Bytes>> load_file(std::string path) override;
  asio::awaitable<Result<bool>> exists(std::string path) override;
  Result<std::vector<std::string>> list_root() override { return std::vector<std::string>{}; }
  std::unique_ptr<FileSystem> clone_box() const override {
    return std::make_unique<AssetFileSystem>(prefix_);
  }

 private:
  std::string prefix_;
};

// Files held in memory in front of another file system. It cannot be cloned.
class OverlayFileSystem final : public FileSystem {
 public:
  OverlayFileSystem(std::unique_ptr<FileSystem> inner, std::map<std::string, Bytes> files)
      : inner_(std::move(inner)), files_(std::move(files)) {}

  asio::awaitable<Result<Bytes>> load_file(std::string path) override;
  asio::awaitable<Result<bool>> exists(std::string path) override;
  Result<std::vector<std::string>> list_root() override;
  // Panics: an overlay is never copied.
  std::unique_ptr<FileSystem> clone_box() const override;

 private:
  std::unique_ptr<FileSystem> inner_;
  std::map<std::string, Bytes> files_;
};

// A folder becomes a DirFileSystem; any other path is read whole and opened as a zip.
Result<std::unique_ptr<FileSystem>> fs_from_path(const std::string& path);
std::unique_ptr<FileSystem> fs_from_assets(std::string prefix);

// Joins `path` below `root`. "/" and "\" both separate; a drive ("C:"), UNC
// ("\\server\share"), device ("\\.\") or verbatim ("\\?\") start fails with
// "prefix inside dir", a ".." above the root with "path traversal", a NUL with
// "invalid path". Leading separators and "." are ignored.
Result<std::filesystem::path> join_inside(const std::filesystem::path& root, std::string_view path);

// Awaits exists(candidate): when present, moves the candidate out and yields it;
// otherwise yields nothing and leaves it as it was.
asio::awaitable<Result<std::optional<std::string>>> keep_if_exists(FileSystem& fs, std::string& candidate);

// The assets folder that AssetFileSystem reads under ("assets", relative to the working
// folder, unless set otherwise).
void set_assets_folder(std::filesystem::path folder);
std::filesystem::path assets_folder();

// The nearest folder, from the running executable's folder upwards, that holds an entry
// named "assets"; nullopt when none does.
std::optional<std::filesystem::path> find_assets_root();
// Makes `root` the working folder; when it cannot, keeps the previous one and logs a
// warning. False then.
bool enter_assets_root(const std::filesystem::path& root);
// Start-up: enters find_assets_root() when there is one (enter_assets_root) and sets the
// assets folder to "assets".
void init_assets();

}  // namespace quil::fs
