#pragma once
// The start-up pass: brings a freshly loaded record into line with the data folders
// before it is published. Legacy collections move into files, entries whose folders are
// gone are dropped, unlisted chart folders are registered (each attempt counted in
// data.json before the folder is opened, at most two per folder), new resource packs are
// picked up, and three legacy settings are migrated. Copying prefer_reduced_motion into
// the UI toolkit is the caller's, on the window thread, once the toolkit exists.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include <asio/awaitable.hpp>

#include "app/data/data.h"
#include "app/paths.h"
#include "engine/fs.h"
#include "chart/info.h"
#include "support/error.h"

namespace tarvo::data {

// How a candidate chart folder is opened and its description read; a test can stand in.
class ChartLoader {
 public:
  virtual ~ChartLoader() = default;
  virtual support::Result<std::unique_ptr<quil::fs::FileSystem>> open(const std::string& path) = 0;
  virtual asio::awaitable<support::Result<quil::ChartInfo>> load_info(quil::fs::FileSystem& fs) = 0;
};

// fs_from_path and load_info.
class DefaultChartLoader final : public ChartLoader {
 public:
  support::Result<std::unique_ptr<quil::fs::FileSystem>> open(const std::string& path) override;
  asio::awaitable<support::Result<quil::ChartInfo>> load_info(quil::fs::FileSystem& fs) override;
};

struct StartupContext {
  const DataRoot& root;
  ChartLoader& loader;
  // The name of the default collection made when none is marked default, in the language
  // current at start-up.
  std::string default_collection_name;
};

// Runs on the unpublished record (no lock). A folder that cannot be made or listed, a
// legacy collection or the default collection that cannot be written end it.
asio::awaitable<support::Result<void>> init_data(Data& data, StartupContext ctx);

// Adds one attempt to the candidate's count, never beyond 2.
void note_import_attempt(std::unordered_map<std::string, std::uint8_t>& retry, const std::string& key);

// Writes the whole record as data.json; a failure is logged at WARN and reported as false.
bool persist_import_retry(const Data& data, const DataRoot& root);

}  // namespace tarvo::data
