#pragma once
// The one record the game keeps between runs, "data.json" in the data folder, and the
// process-wide slot that holds it behind one lock once start-up has published it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "service/client/model/user.h"
#include "service/paths.h"
#include "service/data/collection.h"
#include "service/data/dirty.h"
#include "service/data/records.h"
#include "engine/config.h"
#include "support/datetime.h"
#include "support/error.h"
#include "support/record.h"
#include "support/semver.h"
#include "support/uuid.h"

namespace tarvo::data {

enum class LoginSource : std::uint8_t { Email, Zuvo };
constexpr auto enum_spec(LoginSource) { return support::enum_names("LoginSource", "email", "zuvo"); }

// The loaded favourites collections, by UUID. Never written to data.json. Sharded so that
// readers of different collections do not meet on one lock; a shard's lock is taken only
// after the data record's lock, never before it.
class CollectionCache {
 public:
  static constexpr std::size_t kShards = 16;
  using Entry = std::shared_ptr<const LocalCollection>;

  CollectionCache();
  CollectionCache(CollectionCache&&) noexcept = default;
  CollectionCache& operator=(CollectionCache&&) noexcept = default;

  std::optional<Entry> get(const support::Uuid& id) const;
  // Safe from any thread without the record's lock: each shard locks itself.
  void insert(const support::Uuid& id, Entry value) const;
  void erase(const support::Uuid& id) const;
  void clear() const;
  std::size_t size() const;

  // The shard holding `id`, for callers that must look up and fill under one write lock.
  struct Shard {
    mutable std::shared_mutex mutex;
    std::unordered_map<support::Uuid, Entry> map;
  };
  Shard& shard(const support::Uuid& id) const;

  // The cache is a view of files, not part of what the record is.
  bool operator==(const CollectionCache&) const { return true; }

 private:
  std::unique_ptr<std::array<Shard, kShards>> shards_;
};

struct Data {
  std::optional<client::User> me;
  std::optional<LoginSource> login_source;
  std::vector<LocalChart> charts;
  std::unordered_map<std::string, std::optional<SimpleRecord>> local_records;
  engine::config::Config config;
  std::optional<support::UtcTime> message_check_time;
  std::optional<std::string> language;
  std::uint64_t theme = 0;  // kept and written back; nothing reads it
  std::optional<client::TokenPair> tokens;
  std::vector<std::string> respacks;
  std::uint64_t respack_id = 0;  // 0 the built-in pack, n respacks[n-1]
  bool accept_invalid_cert = false;
  bool read_tos_and_policy = false;  // an older acceptance, turned into terms_modified at start-up
  std::optional<std::string> terms_modified;
  std::optional<support::SemVer> ignored_version;
  std::optional<client::Character> character;
  bool enable_rilo = false;
  std::string rilo_gateway;  // empty in a new record; default_rilo_gateway() for a file without it
  bool prefer_reduced_motion = false;
  std::optional<std::string> custom_status;
  std::vector<LocalCollection> collections;  // legacy place, emptied at every start-up
  std::vector<support::Uuid> collection_uuids;
  std::unordered_map<std::string, std::uint8_t> import_scan_retry;

  CollectionCache collection_cache;

  Data() = default;
  Data(Data&&) noexcept = default;
  Data& operator=(Data&&) noexcept = default;

  // A copy of the persisted fields with an empty cache.
  Data clone() const;

  bool operator==(const Data&) const = default;

  // The whole text must be one record; nothing nested 128 deep anywhere, skipped values
  // included.
  static support::Result<Data> deserialize(std::string_view json);
  // Appends the compact record to `out`.
  static support::Result<void> serialize(const Data& data, std::string& out);

  // A file that lacks rilo_gateway gets the built-in address.
  static Data read_default();

  // Favourites collections, one file each in "data/collections" named by the UUID. The
  // operations on collection_uuids (collection_at, create_collection, remove_collection)
  // run under the record's lock; the others touch only the cache and the files and need
  // no lock. With both, the record's lock comes first, a shard's second.

  // The cached collection, or its file read on a miss (under the shard's write lock, so
  // two threads missing one collection read it once). A failed read caches nothing.
  support::Result<CollectionCache::Entry> collection(const support::Uuid& id,
                                                     const DataRoot& root = data_root()) const;
  // collection() of the UUID at `index` of collection_uuids; an index past the end is an
  // error.
  support::Result<CollectionCache::Entry> collection_at(std::size_t index,
                                                        const DataRoot& root = data_root()) const;
  // Saves under a fresh UUID and appends it to collection_uuids only when that worked.
  // The caller saves the data file afterwards, outside the lock.
  support::Result<support::Uuid> create_collection(LocalCollection c, const DataRoot& root = data_root());
  // Replaces the file whole, then the cache entry; on error the cache is unchanged.
  support::Result<void> save_collection(const support::Uuid& id, LocalCollection c,
                                        const DataRoot& root = data_root()) const;
  // Deletes the file of the collection at `index` (one already gone counts as deleted),
  // then drops it from collection_uuids and the cache. On error the UUID stays listed, so
  // no file is orphaned.
  support::Result<support::Uuid> remove_collection(std::size_t index, const DataRoot& root = data_root());

  static constexpr auto fields() {
    using S = Data;
    using support::defaulted;
    return support::record(
        "Data", defaulted("me", &S::me), defaulted("login_source", &S::login_source),
        defaulted("charts", &S::charts), defaulted("local_records", &S::local_records),
        defaulted("config", &S::config), defaulted("message_check_time", &S::message_check_time),
        defaulted("language", &S::language), defaulted("theme", &S::theme), defaulted("tokens", &S::tokens),
        defaulted("respacks", &S::respacks), defaulted("respack_id", &S::respack_id),
        defaulted("accept_invalid_cert", &S::accept_invalid_cert),
        defaulted("read_tos_and_policy", &S::read_tos_and_policy),
        defaulted("terms_modified", &S::terms_modified), defaulted("ignored_version", &S::ignored_version),
        defaulted("character", &S::character), defaulted("enable_rilo", &S::enable_rilo),
        defaulted("rilo_gateway", &S::rilo_gateway),
        defaulted("prefer_reduced_motion", &S::prefer_reduced_motion),
        defaulted("custom_status", &S::custom_status), defaulted("collections", &S::collections),
        defaulted("collection_uuids", &S::collection_uuids),
        defaulted("import_scan_retry", &S::import_scan_retry));
  }
};

// The built-in base address of the file gateway (a build setting).
std::string default_rilo_gateway();

// The name of the default favourites collection in the current language.
std::string default_fav_folder_name();

// Writes the record as "data.json" in `folder`, replacing the file atomically; the file is
// private to the user (it holds the session tokens).
support::Result<void> write_data_file(const std::filesystem::path& folder, const Data& data);

// What load_data_file found: the record, and the name a broken file was moved aside to.
struct LoadedData {
  Data data;
  std::optional<std::string> moved_aside;
};

// The record of "data.json" in `folder` at start-up. A missing file gives the new record
// silently. A file that cannot be read or parsed is renamed to
// "data.json.broken-<UTC YYYYMMDDTHHMMSSZ>" (a free name; an existing file is never
// replaced), logged at ERROR with the error and the new name, and the new record is used
// with that name returned beside it; when it cannot be moved aside the error is returned,
// so it is never overwritten. Temporary files of saves that were killed are removed.
support::Result<LoadedData> load_data_file(const std::filesystem::path& folder);
// The same below the data root's data folder.
support::Result<LoadedData> load_data_file();

// "<collections folder>/<uuid>.json", or the folder's error.
support::Result<std::filesystem::path> collection_path(const support::Uuid& id,
                                                       const DataRoot& root = data_root());
// Reads and parses a collection file; the cache is not touched.
support::Result<LocalCollection> load_collection(const support::Uuid& id, const DataRoot& root = data_root());

class DataSlot;

// Locked access to the published record; the lock is released with the guard.
class DataRead {
 public:
  const Data& operator*() const { return *data_; }
  const Data* operator->() const { return data_; }
  DataRead(DataRead&&) = delete;
  ~DataRead();

 private:
  friend class DataSlot;
  explicit DataRead(const DataSlot& slot);
  const DataSlot& slot_;
  std::unique_lock<std::mutex> lock_;
  const Data* data_;
};

class DataWrite {
 public:
  Data& operator*() const { return *data_; }
  Data* operator->() const { return data_; }
  DataWrite(DataWrite&&) = delete;
  ~DataWrite();

 private:
  friend class DataSlot;
  explicit DataWrite(const DataSlot& slot);
  const DataSlot& slot_;
  std::unique_lock<std::mutex> lock_;
  Data* data_;
};

// The slot of the published record: installed once, then read and changed under one
// plain lock. The lock is not re-entrant: taking it again on a thread that holds it
// would deadlock, so that (and use before install) panics with a clear text instead.
// It is also where changes are announced: whoever changes the record (or a setting the
// screens apply) announces the kind on its slot after the guard is gone, and the screens
// that show it keep a reader. Announcing and reading need neither the lock nor an
// installed record.
class DataSlot {
 public:
  DataSlot() = default;
  DataSlot(const DataSlot&) = delete;
  DataSlot& operator=(const DataSlot&) = delete;

  // Only once; a second install panics.
  void install(Data data);
  bool installed() const;

  DataRead get() const;
  DataWrite get_mut() const;
  // Whether the calling thread holds a guard of this slot (code that would take the lock
  // again, or take a lock ordered before it, checks first).
  bool held_by_this_thread() const;

  // Serialises and writes the record to `folder`/"data.json" under the lock, so saves
  // never interleave and the file always holds a state the record really had.
  support::Result<void> save(const std::filesystem::path& folder) const;

  void announce(Change kind) const { changes_.announce(kind); }
  ChangeReader reader(Change kind, ChangeReader::Start start = ChangeReader::Start::Current) const {
    return ChangeReader(changes_, kind, start);
  }

 private:
  friend class DataRead;
  friend class DataWrite;
  std::unique_lock<std::mutex> lock() const;
  void release() const;

  mutable std::mutex mutex_;
  std::unique_ptr<Data> data_;
  mutable ChangeSignal changes_;
};

// The process-wide slot.
extern DataSlot DATA;
void install_data(Data data);
DataRead get_data();
DataWrite get_data_mut();
// announce() and reader() of the process-wide slot.
void announce(Change kind);
ChangeReader change_reader(Change kind, ChangeReader::Start start = ChangeReader::Start::Current);
// Writes the published record to the data folder's "data.json".
support::Result<void> save_data();

}  // namespace tarvo::data
