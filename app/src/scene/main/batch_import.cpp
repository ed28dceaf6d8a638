// The batch import of a chart export archive: a walk over its members, each chart archive
// streamed into a temporary file and imported before the next member is looked at.

#include "app/scene/batch_import.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/fs.h"
#include "engine/unzip.h"
#include "log/log.h"
#include "platform/fd.h"
#include "platform/os_error.h"
#include "support/utf8.h"
#include "service/text/decimal.h"
#include "window/diagnostics.h"

namespace tarvo::scene {

namespace {

using support::Result;

constexpr std::string_view kTarget = "tarvo::scene";

// The two names of a member that may be a chart: exactly a folder and a file name, the
// file name with the extension "zip" (".zip" alone has none).
struct ChartMember {
  std::string folder;
  std::string file;
};

// "download/12.zip" gives the folder "download" and the file "12.zip". "12.zip" has one part and
// "a/b/12.zip" has three, so both are passed over, as is "custom/a.ZIP", since the extension is
// compared with case.
std::optional<ChartMember> chart_member(const engine::ext::ZipReader::Member& m) {
  if (!m.safe || m.folder) return std::nullopt;
  auto parts = engine::fs::zip_entry_path(m.name);
  if (!parts || parts->size() != 2) return std::nullopt;
  const std::string_view file = (*parts)[1];
  const std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || file.substr(dot + 1) != "zip") return std::nullopt;
  return ChartMember{std::string((*parts)[0]), std::string(file)};
}

// The format is read at run time, so a mistake in it is not caught by the compiler: fmt throws if
// it asks for more than the one value. The value comes from the archive and may not be UTF-8,
// hence the lossy conversion.
void stderr_line(std::string_view format, std::string_view value) {
  window::log_to_stderr(fmt::format(fmt::runtime(format), support::utf8_lossy(value)));
}

// Member `index` copied into a new anonymous file, rewound for its reader.
Result<OwnedFile> copy_member(engine::ext::ZipReader& zip, std::size_t index, ::platform::TempFiles& temp,
                              std::uint64_t max_bytes) {
  OwnedFile file = TRY(temp.create());
  // `fd` is only borrowed by the callback. `file` stays the owner and closes the descriptor when a
  // step below returns early.
  const int fd = file.get();
  TRY(zip.read(index, max_bytes, [fd](std::span<const char> chunk) {
    return ::platform::write_all(fd, {chunk.data(), chunk.size()});
  }));
  // Reads and writes share one file offset, which stands at the end after the copy. Without the
  // rewind the importer would start there and find no data.
  if (::lseek(fd, 0, SEEK_SET) != 0)
    return std::unexpected(::platform::os_error("rewind temporary file", errno));
  return file;
}

// The name the folder's "info.yml" gives.
Result<std::string> downloaded_name(const std::string& folder) {
  auto text = ::platform::read_capped(std::filesystem::path(folder) / "info.yml", chart::kMaxInfoFileBytes);
  if (!text)
    return std::unexpected(std::move(text).error().context(fmt::format("cannot read {}/info.yml", folder)));
  auto info = TRY(chart::read_chart_info(chart::decode_info_text(*text)));
  return std::move(info.name);
}

// Keeps references to the sender and the options, so both must outlive it. batch_import_charts
// holds them in its own coroutine frame while the walk runs.
class Walk {
 public:
  Walk(support::Sender<BatchItem>& sender, BatchImportOptions& options) : sender_(sender), options_(options) {
    root_ = options_.root ? options_.root : &data_root();
    // The importer gets the same root that the walk uses for its own folders; otherwise a chart
    // could land in a different place from the one checked for duplicates.
    options_.import.root = root_;
    temp_ = options_.temp_files ? options_.temp_files : &::platform::system_temp_files();
  }

  // Handles the members strictly one after another. The first error ends the walk, and charts
  // imported before it stay; members that are no charts and folders with other names are passed
  // over.
  asio::awaitable<Result<void>> run(const std::string& path) {
    // Declared before the zip reader that works on its descriptor, so it is destroyed after it and
    // the file stays open for the whole walk.
    OwnedFile archive(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!archive) co_return std::unexpected(::platform::os_error(fmt::format("cannot open {}", path), errno));
    auto zip = engine::ext::ZipReader::open(archive.get());
    if (!zip) co_return std::unexpected(std::move(zip).error());
    auto charts = root_->charts_dir();
    if (!charts) co_return std::unexpected(std::move(charts).error());
    // Must be set before the loop, as download builds its paths from it.
    charts_ = std::move(*charts);

    for (std::size_t i = 0; i < zip->members().size(); ++i) {
      auto member = chart_member(zip->members()[i]);
      if (!member) continue;
      // Starts out as success, so the branch for an unknown folder, which only prints a line, lets
      // the walk go on.
      Result<void> done;
      if (member->folder == "download") {
        done = co_await download(*zip, i, *member);
      } else if (member->folder == "custom") {
        done = co_await custom(*zip, i, *member);
      } else {
        stderr_line("invalid batch import dir: {}", member->folder);
      }
      if (!done) co_return done;
    }
    co_return Result<void>{};
  }

 private:
  // A message that cannot be delivered is logged and dropped. The import does not depend on anyone
  // listening, so the walk continues.
  void send(BatchItem item) {
    auto sent = sender_.send(std::move(item));
    if (!sent) QUIL_INFO(kTarget, "batch import message dropped: {}", sent.error().one_line());
  }

  // The chart's id is its file name: "123.zip" goes to the folder "download/123". A name that
  // gives no number is reported on stderr and skipped without ending the walk.
  asio::awaitable<Result<void>> download(engine::ext::ZipReader& zip, std::size_t index,
                                         const ChartMember& m) {
    std::optional<std::int32_t> id;
    if (support::is_valid_utf8(m.file) && m.file.ends_with(".zip"))
      id = text::parse_decimal_i32(std::string_view(m.file).substr(0, m.file.size() - 4));
    if (!id) {
      stderr_line("invalid batch import download id: {}", m.file);
      co_return Result<void>{};
    }
    // Built from the parsed number and not from the archive's text, so the folder name holds
    // nothing but the number.
    const std::string name = fmt::format("{}", *id);
    std::string local_path = "download/" + name;
    std::string folder = charts_ + "/" + local_path;
    auto there = engine::fs::exists_inside(charts_, local_path);
    if (!there) co_return std::unexpected(std::move(there).error());
    // A chart whose folder is already there is left untouched and reported as skipped under the
    // name in its info.yml. If that file cannot be read, the walk ends with the error.
    if (*there) {
      auto skipped = downloaded_name(folder);
      if (!skipped) co_return std::unexpected(std::move(skipped).error());
      send(batch_item::Skipped{std::move(*skipped)});
      co_return Result<void>{};
    }

    auto base = root_->downloaded_charts_dir();
    if (!base) co_return std::unexpected(std::move(base).error());
    auto dir = engine::fs::Dir::open(*base);
    if (!dir) co_return std::unexpected(std::move(dir).error());
    auto made = dir->create_dir(name);
    if (!made) co_return std::unexpected(std::move(made).error());

    // The folder is this walk's own: whatever fails from here removes it again, so a
    // failed chart never counts as downloaded.
    auto imported = co_await import_download(zip, index, m, std::move(folder), std::move(local_path));
    if (!imported) {
      // Failing to clean up is only logged; the caller gets the error that stopped the import,
      // which is the one that explains the failure.
      auto removed = dir->remove_dir_all(name);
      if (!removed)
        QUIL_WARN(kTarget, {tarvo_log::field("err", removed.error().one_line())},
                  "failed to remove the folder of a failed batch import: download/{}", name);
      co_return std::unexpected(std::move(imported).error());
    }
    send(batch_item::Imported{std::move(imported->chart), imported->warn_speed_event,
                              imported->warn_attach_ui});
    co_return Result<void>{};
  }

  // Kept apart from download so that a failed copy and a failed import both come back to one
  // place, where the new folder is removed.
  asio::awaitable<Result<ImportedChart>> import_download(engine::ext::ZipReader& zip, std::size_t index,
                                                         const ChartMember& m, std::string folder,
                                                         std::string local_path) {
    auto file = copy_member(zip, index, *temp_, options_.member_bytes);
    if (!file) co_return std::unexpected(std::move(file).error());
    Result<ImportedChart> imported;
    // An import function set in the options takes the place of the built-in one and gets the same
    // arguments.
    if (options_.import_into) {
      imported = co_await options_.import_into(std::move(folder), std::move(local_path), std::move(*file),
                                               options_.import);
    } else {
      imported = co_await import_chart_into(std::move(folder), std::move(local_path), std::move(*file),
                                            options_.import);
    }
    // Names the archive member in the error, since one batch can hold many charts.
    co_return with_batch_chart_context(std::move(imported), m.file);
  }

  // The importer is given no folder here, unlike in download. So there is no check for an existing
  // chart, and no folder of the walk's own to remove after a failure.
  asio::awaitable<Result<void>> custom(engine::ext::ZipReader& zip, std::size_t index, const ChartMember& m) {
    auto file = copy_member(zip, index, *temp_, options_.member_bytes);
    if (!file) co_return std::unexpected(std::move(file).error());
    Result<ImportedChart> imported;
    if (options_.import_file) {
      imported = co_await options_.import_file(std::move(*file), options_.import);
    } else {
      imported = co_await import_chart_file(std::move(*file), options_.import);
    }
    if (!imported) co_return std::unexpected(with_batch_chart_context(std::move(imported).error(), m.file));
    send(batch_item::Imported{std::move(imported->chart), imported->warn_speed_event,
                              imported->warn_attach_ui});
    co_return Result<void>{};
  }

  support::Sender<BatchItem>& sender_;
  BatchImportOptions& options_;
  const DataRoot* root_ = nullptr;
  ::platform::TempFiles* temp_ = nullptr;
  // Filled by run once the archive has been opened; empty until then.
  std::string charts_;
};

}  // namespace

// The parameters are taken by value because a coroutine can go on after its caller has returned;
// references to the caller's strings or options could then dangle.
asio::awaitable<Result<void>> batch_import_charts(std::string path, support::Sender<BatchItem> sender,
                                                  BatchImportOptions options) {
  Result<void> result;
  {
    // The inner block destroys the walk, which refers to the sender, before the sender is moved
    // away below.
    Walk walk(sender, options);
    result = co_await walk.run(path);
  }
  // The main scene reads a closed channel as the end of the messages: it must be closed
  // before the result can be seen.
  {
    // A coroutine's parameters live as long as its frame, which may be longer than the wait for
    // the result. Moving the sender into a local ends it at the closing brace, ahead of co_return.
    support::Sender<BatchItem> dropped = std::move(sender);
  }
  co_return result;
}

// Each job works on its own copy of `options_`, so the root that the walk fills in does not change
// the stored ones. The export info is not used. The caller gets both the receiving end of the
// channel and the task, and needs the task for the final result.
BatchJob ChartBatchImport::start(std::string path, data::ExportInfo) {
  auto [tx, rx] = support::channel<BatchItem>();
  engine::Task<Result<void>> task(batch_import_charts(std::move(path), std::move(tx), options_));
  return BatchJob{std::move(rx), std::move(task)};
}

}  // namespace tarvo::scene
