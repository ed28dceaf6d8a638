#include "service/data/data.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <tuple>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "data/defaults_l10n.h"
#include "service/paths.h"
#include "engine/atomic_file.h"
#include "engine/config.h"
#include "log/log.h"
#include "platform/fd.h"
#include "platform/os_error.h"
#include "support/json/read.h"
#include "support/json/write.h"
#include "support/panic.h"

namespace tarvo::data {

namespace {

using support::Error;
using support::ErrorKind;
using support::Result;

constexpr std::string_view kTarget = "tarvo::data";
constexpr std::string_view kFileName = "data.json";

using ::platform::os_error;

// The file's bytes; a failure names the file. TooLarge once it holds more than a settings
// file may (counted while reading, so a growing or lying file cannot get past it).
Result<std::string> read_whole(const std::filesystem::path& path) {
  auto bytes = ::platform::read_capped(path, engine::config::kMaxSettingsBytes);
  if (bytes) return bytes;
  if (bytes.error().is(ErrorKind::TooLarge))
    return std::unexpected(Error(fmt::format("file too large: {}", path.string()), ErrorKind::TooLarge));
  const auto* system = bytes.error().payload<::platform::SystemError>();
  if (!system)
    return std::unexpected(std::move(bytes).error().context(fmt::format("cannot read {}", path.string())));
  return std::unexpected(os_error(fmt::format("cannot read {}", path.string()), system->code));
}

// Whether `error` is the system's "no such file" (not a missing folder on the path).
bool no_such_file(const Error& error) {
  const auto* system = error.payload<::platform::SystemError>();
  return system && system->code == ENOENT;
}

void remove_stale_temps(const std::filesystem::path& folder) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (engine::is_stale_atomic_temp(name, kFileName)) std::filesystem::remove(it->path(), ec);
  }
}

// Renames data.json to a free "data.json.broken-<stamp>" name; the name it got.
Result<std::string> move_aside(const std::filesystem::path& folder) {
  const auto now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
  const std::string stem = fmt::format("{}.broken-{:%Y%m%dT%H%M%SZ}", kFileName, now);
  const std::string from = (folder / kFileName).string();
  for (int n = 1; n < 1000; ++n) {
    const std::string name = n == 1 ? stem : fmt::format("{}-{}", stem, n);
    const std::string to = (folder / name).string();
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return name;
    int e = errno;
    if (e == EINVAL || e == ENOSYS) {
      // A file system without the no-replace rename: a hard link fails just as safely on
      // an existing name.
      if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) return name;
        e = errno;
        ::unlink(to.c_str());
      } else {
        e = errno;
      }
    }
    if (e != EEXIST)
      return std::unexpected(os_error(fmt::format("cannot move {} aside as {}", from, name), e));
  }
  return std::unexpected(
      Error(fmt::format("cannot move {} aside: no free name", from), ErrorKind::AlreadyExists));
}

// The thread that holds a slot's lock, so that a second take on it panics rather than
// deadlocking.
thread_local std::vector<const DataSlot*> t_held;

}  // namespace

// ---------------------------------------------------------------------------------------
// Collection cache

CollectionCache::CollectionCache() : shards_(std::make_unique<std::array<Shard, kShards>>()) {}

CollectionCache::Shard& CollectionCache::shard(const support::Uuid& id) const {
  return (*shards_)[std::hash<support::Uuid>{}(id) % kShards];
}

std::optional<CollectionCache::Entry> CollectionCache::get(const support::Uuid& id) const {
  Shard& s = shard(id);
  std::shared_lock lock(s.mutex);
  auto it = s.map.find(id);
  if (it == s.map.end()) return std::nullopt;
  return it->second;
}

void CollectionCache::insert(const support::Uuid& id, Entry value) const {
  Shard& s = shard(id);
  std::unique_lock lock(s.mutex);
  s.map.insert_or_assign(id, std::move(value));
}

void CollectionCache::erase(const support::Uuid& id) const {
  Shard& s = shard(id);
  std::unique_lock lock(s.mutex);
  s.map.erase(id);
}

void CollectionCache::clear() const {
  for (Shard& s : *shards_) {
    std::unique_lock lock(s.mutex);
    s.map.clear();
  }
}

std::size_t CollectionCache::size() const {
  std::size_t n = 0;
  for (Shard& s : *shards_) {
    std::shared_lock lock(s.mutex);
    n += s.map.size();
  }
  return n;
}

// ---------------------------------------------------------------------------------------
// Record

std::string default_rilo_gateway() { return TARVO_RILO_GATEWAY; }

std::string default_fav_folder_name() { return data::module_l10n().format("default-fav-folder").str(); }

Data Data::read_default() {
  Data d;
  d.rilo_gateway = default_rilo_gateway();
  return d;
}

Data Data::clone() const {
  Data out;
  std::apply([&](const auto&... f) { ((out.*(f.member) = this->*(f.member)), ...); }, fields().fields);
  return out;
}

Result<Data> Data::deserialize(std::string_view json) {
  return support::json::read<Data>(json, {.max_depth = 127, .count_skipped = true});
}

Result<void> Data::serialize(const Data& data, std::string& out) {
  return support::json::write_to(out, data);
}

Result<void> write_data_file(const std::filesystem::path& folder, const Data& data) {
  // Room for the record up front (a chart takes about 450 bytes), so that writing it does
  // not grow and copy the text a dozen times.
  std::string buf;
  buf.reserve(1024 + 512 * data.charts.size());
  TRY(Data::serialize(data, buf));
  return engine::write_file_atomic(folder, kFileName, buf, 0600);
}

Result<LoadedData> load_data_file(const std::filesystem::path& folder) {
  remove_stale_temps(folder);
  const std::filesystem::path path = folder / kFileName;
  auto bytes = read_whole(path);
  Error failure("");
  if (!bytes) {
    if (no_such_file(bytes.error())) return LoadedData{};
    failure = std::move(bytes).error();
  } else {
    auto data = Data::deserialize(*bytes);
    if (data) return LoadedData{std::move(data).value(), std::nullopt};
    failure = std::move(data).error();
  }
  auto moved = move_aside(folder);
  if (!moved) {
    moved.error().context(
        fmt::format("{} is unreadable ({}) and was kept", path.string(), failure.one_line()));
    return std::unexpected(std::move(moved).error());
  }
  QUIL_ERROR(kTarget, "{} is unreadable: {}; moved it aside as {} and started from the defaults",
             path.string(), failure.one_line(), *moved);
  return LoadedData{Data{}, std::move(moved).value()};
}

Result<LoadedData> load_data_file() {
  auto folder = data_dir();
  if (!folder) return std::unexpected(std::move(folder).error());
  return load_data_file(*folder);
}

// ---------------------------------------------------------------------------------------
// Collections

Result<std::filesystem::path> collection_path(const support::Uuid& id, const DataRoot& root) {
  auto folder = root.collections_dir();
  if (!folder) return std::unexpected(std::move(folder).error());
  return std::filesystem::path(*folder) / (id.to_text() + ".json");
}

Result<LocalCollection> load_collection(const support::Uuid& id, const DataRoot& root) {
  const auto path = TRY(collection_path(id, root));
  const std::string bytes = TRY(read_whole(path));
  return support::json::read<LocalCollection>(bytes);
}

Result<CollectionCache::Entry> Data::collection(const support::Uuid& id, const DataRoot& root) const {
  CollectionCache::Shard& shard = collection_cache.shard(id);
  std::unique_lock lock(shard.mutex);
  if (auto it = shard.map.find(id); it != shard.map.end()) return it->second;
  auto loaded = load_collection(id, root);
  if (!loaded) {
    Error e = std::move(loaded).error();
    return std::unexpected(
        Error(fmt::format("failed to load collection info of {}: {}", id.to_text(), e.message()), e.kind()));
  }
  auto entry = std::make_shared<const LocalCollection>(std::move(loaded).value());
  shard.map.insert_or_assign(id, entry);
  return entry;
}

Result<CollectionCache::Entry> Data::collection_at(std::size_t index, const DataRoot& root) const {
  if (index >= collection_uuids.size())
    return support::failf(ErrorKind::InvalidInput, "no collection at index {} (there are {})", index,
                          collection_uuids.size());
  return collection(collection_uuids[index], root);
}

Result<support::Uuid> Data::create_collection(LocalCollection c, const DataRoot& root) {
  const support::Uuid id = support::Uuid::new_v4();
  TRY(save_collection(id, std::move(c), root));
  collection_uuids.push_back(id);
  return id;
}

Result<void> Data::save_collection(const support::Uuid& id, LocalCollection c, const DataRoot& root) const {
  const auto path = TRY(collection_path(id, root));
  const std::string text = TRY(support::json::write(c));
  TRY(engine::write_file_atomic(path.parent_path(), path.filename().string(), text, 0644));
  collection_cache.insert(id, std::make_shared<const LocalCollection>(std::move(c)));
  return {};
}

Result<support::Uuid> Data::remove_collection(std::size_t index, const DataRoot& root) {
  if (index >= collection_uuids.size())
    return support::failf(ErrorKind::InvalidInput, "no collection at index {} (there are {})", index,
                          collection_uuids.size());
  const support::Uuid id = collection_uuids[index];
  const auto path = TRY(collection_path(id, root));
  if (::unlink(path.c_str()) != 0) {
    const int e = errno;
    if (e != ENOENT) return std::unexpected(os_error(fmt::format("cannot delete {}", path.string()), e));
  }
  collection_uuids.erase(collection_uuids.begin() + std::ptrdiff_t(index));
  collection_cache.erase(id);
  return id;
}

// ---------------------------------------------------------------------------------------
// Slot

DataRead::DataRead(const DataSlot& slot) : slot_(slot), lock_(slot.lock()), data_(slot.data_.get()) {}
DataRead::~DataRead() { slot_.release(); }
DataWrite::DataWrite(const DataSlot& slot) : slot_(slot), lock_(slot.lock()), data_(slot.data_.get()) {}
DataWrite::~DataWrite() { slot_.release(); }

std::unique_lock<std::mutex> DataSlot::lock() const {
  for (const DataSlot* s : t_held)
    if (s == this)
      support::panic("the data record's lock is already held on this thread (it is not re-entrant)");
  std::unique_lock lock(mutex_);
  if (!data_) support::panic("the data record is used before install_data");
  t_held.push_back(this);
  return lock;
}

void DataSlot::release() const {
  for (auto it = t_held.begin(); it != t_held.end(); ++it)
    if (*it == this) {
      t_held.erase(it);
      return;
    }
}

void DataSlot::install(Data data) {
  std::lock_guard lock(mutex_);
  if (data_) support::panic("the data record is installed twice");
  data_ = std::make_unique<Data>(std::move(data));
}

bool DataSlot::installed() const {
  std::lock_guard lock(mutex_);
  return data_ != nullptr;
}

bool DataSlot::held_by_this_thread() const {
  return std::find(t_held.begin(), t_held.end(), this) != t_held.end();
}

DataRead DataSlot::get() const { return DataRead(*this); }
DataWrite DataSlot::get_mut() const { return DataWrite(*this); }

Result<void> DataSlot::save(const std::filesystem::path& folder) const {
  DataRead guard = get();
  return write_data_file(folder, *guard);
}

DataSlot DATA;

void install_data(Data data) { DATA.install(std::move(data)); }
DataRead get_data() { return DATA.get(); }
DataWrite get_data_mut() { return DATA.get_mut(); }
void announce(Change kind) { DATA.announce(kind); }
ChangeReader change_reader(Change kind, ChangeReader::Start start) { return DATA.reader(kind, start); }

Result<void> save_data() {
  auto folder = data_dir();
  if (!folder) return std::unexpected(std::move(folder).error());
  return DATA.save(*folder);
}

}  // namespace tarvo::data
