#pragma once
// The start-up pass: brings a freshly loaded record into line with the data folders
// before it is published. Legacy collections move into files, entries whose folders are
// gone are dropped, unlisted chart folders are registered (each attempt counted in
// data.json before the folder is opened, at most two per folder), new resource packs are
// picked up, and three legacy settings are migrated. Copying prefer_reduced_motion into
// the UI toolkit is the caller's, on the window thread, once the toolkit exists.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <asio/awaitable.hpp>

#include "service/data/data.h"
#include "service/paths.h"
#include "engine/fs.h"
#include "chart/info.h"
#include "support/error.h"

namespace tarvo::data {

// How a candidate chart folder is opened and its description read; a test can stand in.
class ChartLoader {
 public:
  virtual ~ChartLoader() = default;
  virtual support::Result<std::unique_ptr<engine::fs::FileSystem>> open(const std::string& path) = 0;
  virtual asio::awaitable<support::Result<chart::ChartInfo>> load_info(engine::fs::FileSystem& fs) = 0;
};

// fs_from_path and load_info.
class DefaultChartLoader final : public ChartLoader {
 public:
  support::Result<std::unique_ptr<engine::fs::FileSystem>> open(const std::string& path) override;
  asio::awaitable<support::Result<chart::ChartInfo>> load_info(engine::fs::FileSystem& fs) override;
};

struct StartupContext {
  const DataRoot& root;
  ChartLoader& loader;
  // The name of the default collection made when none is marked default, in the language
  // current at start-up.
  std::string default_collection_name;
};

// What the start-up left alone and the player should hear about once; nothing in it was
// deleted. The main routine gathers it and hands it to the first page.
struct StartupNotes {
  // The "data.json.broken-…" name the unreadable data file was moved aside to.
  std::optional<std::string> moved_aside;
  // Candidate chart folders ("custom/x", "download/12") left unregistered: past the retry
  // limit, no file system could be opened, or the description was unreadable.
  std::vector<std::string> skipped_charts;
  // Collections kept listed whose file failed to load.
  std::vector<support::Uuid> unreadable_collections;

  bool empty() const { return !moved_aside && skipped_charts.empty() && unreadable_collections.empty(); }
};

// Runs on the unpublished record (no lock). A folder that cannot be made or listed, a
// legacy collection or the default collection that cannot be written end it. The notes
// name what it skipped (moved_aside is the caller's to fill, from load_data_file).
asio::awaitable<support::Result<StartupNotes>> init_data(Data& data, StartupContext ctx);

// Adds one attempt to the candidate's count, never beyond 2.
void note_import_attempt(std::unordered_map<std::string, std::uint8_t>& retry, const std::string& key);

// Writes the whole record as data.json; a failure is logged at WARN and reported as false.
bool persist_import_retry(const Data& data, const DataRoot& root);

}  // namespace tarvo::data
