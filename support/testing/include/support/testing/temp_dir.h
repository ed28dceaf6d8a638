#pragma once
// A fresh folder per test under the system temp folder, removed with its contents, and
// whole-file reads and writes for fixtures.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

namespace support::testing {

namespace detail {

// Every TempDir of a process tree lies in one root folder, made by the first process of the
// tree and removed when that process ends. A process that ends without running destructors
// (a death test's child, a forked or spawned helper that calls _exit) cannot remove its own
// folders, so it finds the root through the environment, and its leftovers go with it.
class TempRoot {
 public:
  static constexpr const char* kVariable = "TARVO_TEST_TEMP_ROOT";

  TempRoot() {
    std::error_code ec;
    if (const char* inherited = std::getenv(kVariable);
        inherited != nullptr && std::filesystem::is_directory(inherited, ec)) {
      path_ = inherited;
      return;
    }
    std::string tmpl = (std::filesystem::temp_directory_path(ec) / "tarvo-test-XXXXXX").string();
    if (ec || ::mkdtemp(tmpl.data()) == nullptr) return;  // TempDir then reports the failure
    // Others may pass through (not list): a test that opens its own folder to another user,
    // as the system temporary folder itself would let it, still can.
    ::chmod(tmpl.c_str(), 0711);
    path_ = tmpl;
    owner_ = ::getpid();
    ::setenv(kVariable, path_.c_str(), 1);
  }
  // Only the process that made the root removes it: a forked child that exits normally
  // runs this destructor too.
  ~TempRoot() {
    if (owner_ != ::getpid()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  // Empty when the root could not be made.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  pid_t owner_ = -1;
};

inline const TempRoot& temp_root() {
  static const TempRoot root;
  return root;
}

// Made while the program starts, before any thread that could read the environment while
// it is set.
inline const TempRoot& temp_root_at_start = temp_root();

}  // namespace detail

class TempDir {
 public:
  TempDir() {
    const std::filesystem::path& root = detail::temp_root().path();
    std::string tmpl =
        ((root.empty() ? std::filesystem::temp_directory_path() : root) / "tarvo-test-XXXXXX").string();
    // Without its folder a test, benchmark or fuzz target cannot run at all.
    if (::mkdtemp(tmpl.data()) == nullptr)
      throw std::runtime_error("cannot make a temporary folder in " + tmpl);
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

}  // namespace support::testing
