// The export of the selected charts: the request on the window thread, the worker that
// writes the archive on its own thread, and the end report it sends back.

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <vector>
#include <utility>

#include <fmt/format.h>

#include "service/data/records.h"
#include "page/library/internal.h"
#include "app/page/library/page.h"
#include "service/version.h"
#include "ui/dialog.h"
#include "ui/message.h"
#include "window/diagnostics.h"
#include "support/json/write.h"

namespace tarvo::page::library {

namespace {

using engine::ext::ZipEntryOptions;
using engine::ext::ZipMethod;
using engine::ext::ZipWriter;

// Bytes made only when the writer reaches the entry, and given up once read, so that the
// archive holds one chart's bytes at a time.
class LateBytes final : public engine::ext::ZipSource {
 public:
  using Make = std::function<support::Result<std::vector<std::uint8_t>>()>;
  // `done` may be null. Otherwise it runs once, at the first read that finds nothing left to copy.
  LateBytes(Make make, std::function<void()> done) : make_(std::move(make)), done_(std::move(done)) {}

  // The error of a failed make comes out here, because `size` has no way to return it. If `size`
  // was not called first, the bytes are made now.
  support::Result<void> open() override {
    made();
    if (error_) return std::unexpected(*error_);
    return {};
  }
  // Asked first when the entry is reached; an error waits for open.
  std::optional<std::uint64_t> size() const override {
    made();
    return error_ ? 0 : bytes_.size();
  }
  support::Result<std::size_t> read(std::span<char> buffer) override {
    // With 25 bytes and a buffer of 10, successive reads return 10, 10, 5 and then 0. A read that
    // copies nothing is taken as the end, so the buffer must not be empty while bytes remain.
    const std::size_t n = std::min(buffer.size(), bytes_.size() - at_);
    std::copy_n(reinterpret_cast<const char*>(bytes_.data()) + at_, n, buffer.data());
    at_ += n;
    if (n == 0 && !finished_) {
      finished_ = true;
      // The swap with an empty vector frees the memory, which `clear` need not do. `at_` has to go
      // back to 0 with it, or the unsigned subtraction in a later read would wrap.
      std::vector<std::uint8_t>().swap(bytes_);
      at_ = 0;
      if (done_) done_();
    }
    return n;
  }

 private:
  void made() const {
    // The flag is set before `make_` runs, so a failure is kept as well and `make_` is not tried
    // again by `open` after `size`.
    if (built_) return;
    built_ = true;
    auto bytes = make_();
    if (bytes)
      bytes_ = std::move(*bytes);
    else
      error_ = std::move(bytes).error();
  }

  Make make_;
  std::function<void()> done_;
  // Mutable because the const `size` may be the call that builds the bytes.
  mutable std::vector<std::uint8_t> bytes_;
  mutable std::optional<support::Error> error_;
  mutable bool built_ = false;
  std::size_t at_ = 0;
  bool finished_ = false;
};

// Stops at the first error and leaves the unfinished output alone; export_charts decides whether
// the file is committed or removed.
support::Result<void> write_archive(const ExportJob& job) {
  const std::string charts = TRY(job.root->charts_dir());
  ZipWriter zip = TRY(ZipWriter::to_file(job.file.fd));
  ZipEntryOptions options;
  // Each chart entry is already a zip, so a second compression would cost time for little gain.
  options.method = ZipMethod::Stored;
  options.unix_mode = 0755;
  // The clock is read once here, so every chart entry carries the same time, and the manifest
  // copies it.
  options.time = export_dos_time(job.clock());
  std::uint32_t written = 0;
  for (const std::string& path : job.paths) {
    // Captures copies of `charts` and `path`, since it runs only when the writer asks for the
    // entry.
    auto make = [charts, path]() -> support::Result<std::vector<std::uint8_t>> {
      const std::filesystem::path folder = TRY(charts_view::chart_folder_inside(charts, path));
      // zip_dir of a missing folder would give an empty archive.
      if (!std::filesystem::is_directory(folder))
        return support::failf(support::ErrorKind::NotFound, "chart folder not found: {}", path);
      return engine::ext::zip_dir_to_memory(folder);
    };
    // The count rises once a chart's bytes have been read to the end, so after the third chart
    // `progress` holds 3. `written` is a local held by reference, so these sources must not be
    // read after this function returns.
    auto done = [progress = job.progress, &written] { progress->store(++written); };
    TRY(zip.add_file(fmt::format("{}.zip", path), options,
                     std::make_unique<LateBytes>(std::move(make), done)));
  }
  // Copies the mode and time of the chart entries and changes only the compression, as JSON text
  // shrinks well.
  ZipEntryOptions manifest = options;
  manifest.method = ZipMethod::Deflate;
  manifest.level = 6;
  auto info = [clock = job.clock]() -> support::Result<std::vector<std::uint8_t>> {
    const std::string text =
        TRY(support::json::write(data::ExportInfo{clock(), std::string(CLIENT_VERSION)}));
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  // The null callback keeps the manifest out of the progress count, which run_export compares with
  // a total of charts only.
  TRY(zip.add_file("export.json", manifest, std::make_unique<LateBytes>(std::move(info), nullptr)));
  // A failure to finish is returned like any other, so export_charts does not commit an archive
  // without its end.
  return zip.finish();
}

}  // namespace

// Breaks the time down in UTC, unlike export_file_name, which uses local time. A time that
// gmtime_r cannot convert gives a default DosTime.
engine::ext::DosTime export_dos_time(support::UtcTime t) {
  std::tm tm{};
  const std::time_t seconds = static_cast<std::time_t>(t.seconds);
  if (!gmtime_r(&seconds, &tm)) return {};
  return engine::ext::dos_time(tm);
}

std::string export_file_name(support::UtcTime now) {
  std::tm tm{};
  const std::time_t seconds = static_cast<std::time_t>(now.seconds);
  char text[32] = {};
  // The pattern gives 8 digits, a dash and 6 digits for a four-digit year: 15 characters and a
  // terminator, well within 32. strftime returns 0 if the text does not fit, and the plain name is
  // used then.
  if (!localtime_r(&seconds, &tm) || std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm) == 0)
    return "tarvo-export.zip";
  return fmt::format("tarvo-export-{}.zip", text);
}

ExportFile export_file_of(ExportTarget target) {
  // Both closures need the same target, so they share its ownership. The target, and with it the
  // descriptor handed out, lives as long as either closure does.
  auto shared = std::make_shared<ExportTarget>(std::move(target));
  return ExportFile{shared->fd(), [shared] { return shared->commit(); },
                    [shared] { return shared->discard(); }};
}

// Runs on the worker thread and sends one report on either way out. Success is sent only after the
// commit, and a failed commit takes the same path as a failed write.
void export_charts(ExportJob job) {
  auto written = write_archive(job);
  if (written) written = job.file.commit();
  if (written) {
    (void)job.done.send(ExportReport{});
    return;
  }
  // A failed removal is only logged, so that the report still carries the error that ended the
  // export.
  if (job.file.remove) {
    auto removed = job.file.remove();
    if (!removed) window::log_to_stderr("failed to delete export file: " + removed.error().display());
  }
  (void)job.done.send(std::unexpected(std::move(written).error()));
}

// Only gathers folders and opens the file dialog. The list waits in `export_paths` until
// run_export finds the dialog's answer.
support::Result<void> LibraryPage::request_export(SharedState&) {
  charts_view::ChartsView& g = grid();
  if (!g.selection) return {};
  std::vector<std::string> paths;
  std::vector<std::string> missing;
  for (const data::ChartRef& key : *g.selection) {
    const std::optional<std::string> folder = TRY(folder_of(key));
    if (folder) {
      paths.push_back(*folder);
      continue;
    }
    // The path stands in for the name when no card of the grid matches the missing chart.
    std::string name = key.path;
    if (g.cards)
      for (const charts_view::ChartCard& card : *g.cards)
        if (card.entry.chart_ref().path == key.path) {
          name = card.entry.info.name;
          break;
        }
    missing.push_back(std::move(name));
  }
  // One missing chart stops the whole request. `export_paths` and `export_token` are still
  // untouched here, so an earlier pending request stays as it was.
  if (!missing.empty()) {
    ui::Dialog::simple(tr("multi-export-no-file",
                          l10n::L10nArgs().set("charts", fmt::format("{}", fmt::join(missing, ", ")))))
        .show();
    return {};
  }
  export_paths = std::move(paths);
  // Gives up an earlier dialog first, so that its answer is not paired with the new list.
  if (export_token) abandon_export_file(*export_token);
  export_token = pick_export_file(export_file_name(env_.clock()));
  return {};
}

// Meant to be called again and again: it starts the export once the dialog has answered, then
// looks for the worker's report without blocking.
void LibraryPage::run_export(SharedState&) {
  if (export_paths && export_token) {
    // While there is no outcome the token stays set, and the next call asks again.
    if (auto outcome = take_export_file(*export_token)) {
      export_token.reset();
      if (auto* error = std::get_if<support::Error>(&*outcome)) {
        ui::show_error(*error);
      } else if (auto* target = std::get_if<ExportTarget>(&*outcome)) {
        std::vector<std::string> paths = std::move(*export_paths);
        export_paths.reset();
        // Taken before `paths` is moved into the job, when its size is still known.
        export_total = static_cast<std::uint32_t>(paths.size());
        auto [tx, rx] = support::channel<ExportReport>();
        // Zeroed before the thread starts; done later, it could wipe a count the worker had
        // already stored.
        export_progress->store(0);
        ExportJob job{std::move(tx),   std::move(paths), export_file_of(std::move(*target)),
                      export_progress, env_.clock,       env_.root};
        auto started = env_.start_thread([job = std::move(job)]() mutable { export_charts(std::move(job)); });
        if (!started) {
          // The job went with the refused thread, and its target's temporary file with it.
          ui::show_error(started.error());
        } else {
          export_job.emplace(std::move(rx));
        }
      }
      // A cancelled dialog leaves the list waiting for the next request.
    }
  }
  if (!export_job) return;
  auto got = export_job->try_recv();
  switch (got.status) {
    case support::RecvStatus::Empty:
      return;
    case support::RecvStatus::Message:
      if (*got.message) {
        // The selection is dropped only on success, so after a failure the user can export the
        // same charts again.
        notify_exported();
        grid().selection.reset();
      } else {
        ui::show_error(got.message->error());
      }
      break;
    // export_charts sends before it returns, so a channel closed without a message means that the
    // worker ended early.
    case support::RecvStatus::Closed:
      ui::show_error(support::Error("Export thread panicked"));
      break;
  }
  // Reached after a report or a closed channel. The Empty case returns above, which keeps the
  // receiver for the next call.
  export_job.reset();
}

}  // namespace tarvo::page::library
