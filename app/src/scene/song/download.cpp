/*
 * Downloads a chart archive, unpacks it in a temporary folder, swaps that folder into place and
 * enters the chart in the local data. start_chart_download runs a DownloadJob as a task;
 * poll_chart_download takes its result and registers the chart, or cleans up and shows the error.
 * Both sides share the status text, the progress cell and replace_lock. The caller's ChartDownload
 * holds the lasting strong reference to the progress and the job a weak one, so dropping the
 * handle is the cancel signal. Loading and updating a local chart also work without a download.
 */
#include "app/scene/song/download.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "service/client/client.h"
#include "service/data/data.h"
#include "service/data/dirty.h"
#include "service/paths.h"
#include "app/scene/download_overlay.h"
#include "app/scene/song/l10n.h"
#include "engine/fs.h"
#include "engine/unzip.h"
#include "log/log.h"
#include "platform/fd.h"
#include "play/scene/loading.h"
#include "folders.h"
#include "support/runtime.h"
#include "support/uuid.h"
#include "ui/message.h"

namespace tarvo::scene {

namespace {

constexpr std::string_view kTarget = "tarvo::scene::song";

using song::tr;
using support::Result;
namespace stdfs = std::filesystem;

std::unexpected<support::Error> fail_with_context(support::Error cause, std::string_view context) {
  cause.context(std::string(context));
  return std::unexpected(std::move(cause));
}

struct Received {
  std::string bytes;
};

// Receives the chart file into memory; ends early, keeping what came, once the handle is
// gone. The token goes only to the service's own origin.
asio::awaitable<Result<Received>> receive_archive(std::string url,
                                                  const std::weak_ptr<deeplink::DownloadProgress>& progress) {
  Received out;
  // From here on this coroutine holds a strong reference of its own, so a dropped handle shows as
  // a use_count of 1 and not as an expired weak pointer.
  std::shared_ptr<deeplink::DownloadProgress> cell = progress.lock();
  if (!cell) co_return out;
  {
    std::lock_guard guard(cell->lock);
    cell->fraction.reset();
  }
  if (!url.starts_with("http://") && !url.starts_with("https://"))
    co_return support::failf("chart file is not an http or https URL: {}", url);
  auto client = CO_TRY(client::http_client_builder().build());
  auto builder = client->get(url).body_cap(engine::fs::kMaxArchiveBytes);
  if (auto bearer = client::bearer_header_for(url)) builder.header(bearer->name, bearer->value, true);
  auto [c, request] = std::move(builder).split();
  if (!request) co_return std::unexpected(std::move(request).error());

  // Filled in by the last callback passed to execute_to; stays empty when no length is declared,
  // and then no fraction is shown.
  std::optional<std::uint64_t> length;
  std::uint64_t total = 0;
  bool cancelled = false;
  bool too_large = false;
  auto response = co_await c->execute_to(
      std::move(*request),
      [&](std::string_view chunk) -> Result<void> {
        // A declared length over the cap is refused at the first chunk, before any is kept.
        if ((length && *length > engine::fs::kMaxArchiveBytes) ||
            chunk.size() > engine::fs::kMaxArchiveBytes - total) {
          // Total never passes the cap, so the subtraction cannot wrap. With a cap of 100 and 90
          // kept, a chunk of 10 still fits and one of 11 is refused.
          too_large = true;
          return support::fail("chart archive too large", support::ErrorKind::TooLarge);
        }
        out.bytes.append(chunk);
        total += chunk.size();
        // A declared length of zero is left out because the fraction divides by it. With 400
        // declared and 100 received the fraction is 0.25, and a body longer than declared stays at
        // 1.0.
        if (length && *length > 0) {
          std::lock_guard guard(cell->lock);
          cell->fraction = static_cast<float>(static_cast<double>(std::min(*length, total)) /
                                              static_cast<double>(*length));
        }
        // Tested once per chunk, so a cancel between two chunks takes effect when the next one
        // arrives.
        if (cell.use_count() == 1) {
          cancelled = true;
          return support::fail("cancelled", support::ErrorKind::Cancelled);
        }
        return {};
      },
      [&](std::optional<std::uint64_t> declared) { length = declared; });
  // Comes before the error checks, since the callback's own refusal would otherwise be reported as
  // a failed request. The caller gets a success with partial bytes and has to ask handle_gone
  // before using them; the local reference is released by then.
  if (cancelled) co_return out;
  // The limit can be hit in the callback above or through the client's body_cap; both end in the
  // same message.
  if (too_large || (!response && response.error().kind() == support::ErrorKind::TooLarge))
    co_return support::fail("chart archive too large", support::ErrorKind::TooLarge);
  if (!response) co_return fail_with_context(std::move(response).error(), tr("request-failed"));
  // The body of an error answer is collected like any other, so the status has to be tested before
  // the bytes are treated as an archive.
  if (response->status >= 400 && response->status <= 599)
    co_return support::failf("HTTP status {} for {}", response->status, url);
  co_return out;
}

// Holds all that the task works with, because the caller may drop its ChartDownload while the task
// is still running.
struct DownloadJob {
  stdfs::path temp;
  data::BriefChartInfo info;
  client::Chart chart;
  std::optional<std::string> local_path;
  std::shared_ptr<LockedText> status;
  std::weak_ptr<deeplink::DownloadProgress> progress;
  std::shared_ptr<std::mutex> replace_lock;
  engine::SharedTexture placeholder;

  bool handle_gone() const { return progress.expired(); }

  asio::awaitable<ChartDownloadResult> steps() {
    const std::string uuid = temp.filename().string();
    auto make = [parent = temp.parent_path(), uuid]() -> Result<void> {
      auto dir = TRY(engine::fs::Dir::open(parent));
      return dir.create_dir(uuid);
    };
    auto made = co_await support::run_blocking(std::move(make));
    if (!made) co_return std::unexpected(std::move(made).error());
    auto dir = engine::fs::Dir::open(temp);
    if (!dir) co_return std::unexpected(std::move(dir).error());
    status->set(tr("dl-status-chart"));

    auto received = co_await receive_archive(chart.file.url, progress);
    if (!received) co_return std::unexpected(std::move(received).error());

    status->set(tr("dl-status-extract"));
    // After a cancel the bytes may be an incomplete archive, so they are not unpacked.
    if (!handle_gone()) {
      const auto& bytes = received->bytes;
      auto unpacked = engine::ext::unzip_into(
          std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), *dir, false);
      if (!unpacked) co_return std::unexpected(std::move(unpacked).error());
    }
    received->bytes = std::string();

    status->set(tr("dl-status-saving"));
    // The fraction still shows how far the transfer came; saving has no measured progress, so it
    // is cleared.
    if (auto cell = progress.lock()) {
      std::lock_guard guard(cell->lock);
      cell->fraction.reset();
    }
    auto read = detail::read_info_yml(temp);
    if (!read) co_return std::unexpected(std::move(read).error());
    chart::ChartInfo described = std::move(*read);
    // The id, uploader and times come from the service's record and overwrite what the archive
    // says about them; the other fields stay as the archive has them. This is saved while the
    // folder is still temporary, so the chart is complete when it is swapped in.
    described.id = chart.id;
    described.uploader = chart.uploader.id;
    described.created = support::UtcTime(chart.created);
    described.updated = support::UtcTime(chart.updated);
    described.chart_updated = support::UtcTime(chart.chart_updated);
    if (auto saved = chart::save_chart_info(temp, described); !saved)
      co_return std::unexpected(std::move(saved).error());
    if (handle_gone()) co_return support::fail("download cancelled", support::ErrorKind::Cancelled);

    // An update replaces the chart where it is; a first download lands in "download/{id}".
    // (No conditional operator over strings here: g++ 12 destroys its temporary twice in a
    // coroutine.)
    std::string path = fmt::format("download/{}", *info.id);
    // With id 42 and no local_path the chart goes to "download/42"; an update keeps the path it
    // was given.
    if (local_path) path = *local_path;
    auto dest = detail::chart_folder(path);
    if (!dest) co_return std::unexpected(std::move(dest).error());
    {
      // The test and the swap share one lock, so a cancel either comes first and leaves the old
      // chart alone, or waits until the swap is done.
      std::lock_guard guard(*replace_lock);
      // The owner drops the handle only under this lock: seen here, the cancel came first.
      if (handle_gone()) co_return support::fail("download cancelled", support::ErrorKind::Cancelled);
      if (auto replaced = detail::replace_folder(temp, *dest); !replaced)
        co_return std::unexpected(std::move(replaced).error());
    }

    // Loading follows the swap, so a failure here leaves the new folder in place; for a first
    // download poll_chart_download removes it.
    auto loaded = co_await load_local_chart(described, path, placeholder);
    if (!loaded) co_return std::unexpected(std::move(loaded).error());
    data::LocalChart entry;
    entry.info = chart.to_brief_info();
    entry.local_path = path;
    co_return std::pair{std::move(entry), std::move(*loaded)};
  }

  // The temporary folder goes with every failure and cancel; once renamed it is gone.
  asio::awaitable<ChartDownloadResult> run() {
    // All the work sits in steps so that each of its early returns passes through the one cleanup
    // here.
    auto result = co_await steps();
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is missing still counts as
    // present. With the error code passed in, a failed lookup does not throw.
    if (!result && stdfs::exists(stdfs::symlink_status(temp, ec)))
      detail::remove_tree_or_warn(temp, "temporary folder");
    co_return result;
  }
};

// Compares the path as text with the entries in the local data, without looking at the disk.
bool registered(const std::string& path) {
  auto data = data::get_data();
  return std::any_of(data->charts.begin(), data->charts.end(),
                     [&](const data::LocalChart& c) { return c.local_path == path; });
}

}  // namespace

// The info must carry an id, since the job and the poll both read it without asking again. Passing
// local_path makes this an update in place; without it the chart is a first download.
Result<ChartDownload> start_chart_download(data::BriefChartInfo info, client::Chart chart,
                                           std::optional<std::string> local_path) {
  support::check(info.id.has_value(), "start_chart_download without a chart id");
  auto progress = std::make_shared<deeplink::DownloadProgress>();
  auto status = std::make_shared<LockedText>();
  status->set(tr("dl-status-fetch"));
  auto replace_lock = std::make_shared<std::mutex>();
  const std::string downloads = TRY(downloaded_charts_dir());
  // The temporary folder gets a new UUID for a name, so downloads running at the same time do not
  // share one.
  auto job = std::make_shared<DownloadJob>(
      DownloadJob{stdfs::path(downloads) / support::Uuid::new_v4().to_text(), info, std::move(chart),
                  local_path, status, std::weak_ptr<deeplink::DownloadProgress>(progress), replace_lock,
                  play::scene::default_illustration()});
  // run is a member coroutine with only a plain pointer to its job, so the job's life rests on the
  // shared pointer captured here.
  support::Task<ChartDownloadResult> task([job]() { return job->run(); });
  return ChartDownload{{},
                       std::move(info),
                       std::move(local_path),
                       std::move(status),
                       std::move(progress),
                       std::move(replace_lock),
                       std::move(task),
                       0.0f};
}

// Gives the default DownloadPoll while the task is unfinished. The chart is entered in the local
// data here and not in the task, so a finished download is not listed until it has been polled.
Result<DownloadPoll> poll_chart_download(ChartDownload& download) {
  auto result = download.task.take();
  if (!result) return DownloadPoll{};
  if (!*result) {
    // A first download that failed after its folder was put in place leaves it behind;
    // a folder some other screen registered meanwhile is that screen's.
    if (!download.local_path) {
      const std::string downloads = TRY(downloaded_charts_dir());
      const std::string path = fmt::format("download/{}", *download.info.id);
      const stdfs::path folder = stdfs::path(downloads) / std::to_string(*download.info.id);
      std::error_code ec;
      if (stdfs::exists(stdfs::symlink_status(folder, ec)) && !registered(path))
        TRY(detail::remove_tree(folder));
    }
    support::Error error = std::move(*result).error();
    error.context(tr("dl-failed"));
    ui::show_error(error);
    return DownloadPoll{DownloadPoll::State::Failed, std::nullopt};
  }
  auto [entry, loaded] = std::move(**result);
  download.info = entry.info;
  bool known = false;
  // An update whose entry has left the list in the meantime is added again, just like a first
  // download.
  if (download.local_path) known = registered(*download.local_path);
  if (known) {
    TRY(update_local_chart_info(*download.local_path, entry.info));
  } else {
    // Taken before the entry is moved into the list below.
    download.local_path = entry.local_path;
    {
      // The inner scope ends the mutable access to the data before the change is announced.
      auto data = data::get_data_mut();
      data->charts.push_back(std::move(entry));
    }
    data::announce(data::Change::LocalCharts);
  }
  TRY(data::save_data());
  ui::MessageBuilder(tr("dl-success")).kind(ui::MessageKind::Ok).duration(2.0f);
  return DownloadPoll{DownloadPoll::State::Finished, std::move(loaded)};
}

void render_download_overlay(ChartDownload& download, ui::Ui& ui, float t) {
  ui::LoadingParams spinner;
  {
    // The lock covers only the copy of the fraction, so drawing does not hold up the transfer that
    // writes it.
    std::lock_guard lock(download.progress->lock);
    spinner.progress = download.progress->fraction;
  }
  // Points into the download, so the smoothed value carries over from one frame to the next.
  spinner.smoothing = &download.shown_progress;
  draw_download_overlay(ui, t, download.status->get(), tr("dl-cancel"), download.cancel_button, spinner);
}

// Reads the chart's music in full, cuts the preview from it and loads the illustration. Downloads,
// edits and overwrites all end here, so a chart whose music or preview range is unusable is
// reported at that point.
asio::awaitable<Result<LoadedChart>> load_local_chart(chart::ChartInfo info, std::string local_path,
                                                      engine::SharedTexture placeholder) {
  auto folder = detail::chart_folder(local_path);
  if (!folder) co_return std::unexpected(std::move(folder).error());
  auto dir = engine::fs::Dir::open(*folder);
  if (!dir) co_return std::unexpected(std::move(dir).error());
  // The music name is text from the chart's description, so it goes through join_inside instead of
  // being appended to the folder, and a refusal ends the load.
  auto music_path = engine::fs::join_inside(dir->path(), info.music);
  if (!music_path) co_return std::unexpected(std::move(music_path).error());
  auto bytes = ::platform::read_capped(*music_path, engine::fs::kMaxFileBytes);
  if (!bytes) co_return fail_with_context(std::move(bytes).error(), "cannot read " + music_path->string());
  auto clip = audio::AudioClip::create(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
  if (!clip) co_return std::unexpected(std::move(clip).error());
  const double length = clip->duration();
  const double start = info.preview_start;
  // Without a preview end, only one second after the start has to exist, while the range below
  // asks for fifteen. In a clip of 10 seconds a start of 4 passes and plays from 4 to 10, because
  // make_preview_clip cuts at the clip's end; a start of 9.5 is refused, since 10.5 lies past it.
  const double end = info.preview_end ? double(*info.preview_end) : start + 1.0;
  // A range that ends before it starts has nothing to play either.
  if (end > length || end < start) co_return support::fail(tr("edit-preview-invalid"));
  const PreviewRange range{start, info.preview_end ? double(*info.preview_end) : start + 15.0};
  audio::AudioClip preview = make_preview_clip(*clip, range);
  page::Illustration illustration = page::Illustration::load(local_path, std::move(placeholder), true);
  illustration.notify();
  co_return LoadedChart{std::move(local_path), std::move(info), std::move(preview), std::move(illustration)};
}

// Copies the frames from first up to but not including last, then fades them in and out. Without a
// range the whole clip is used.
audio::AudioClip make_preview_clip(const audio::AudioClip& clip, std::optional<PreviewRange> range) {
  const std::size_t n = clip.frame_count();
  const double rate = clip.sample_rate();
  auto frame_at = [&](double seconds) {
    const double f = std::floor(seconds * rate);
    // Written as a negation so that NaN is caught along with zero and negative times, before the
    // cast to an unsigned type. At a rate of 44100, 1.5 seconds gives frame 66150, and times past
    // the end give n.
    if (!(f > 0)) return std::size_t{0};
    return f >= double(n) ? n : static_cast<std::size_t>(f);
  };
  std::size_t first = 0, last = n;
  if (range) {
    first = frame_at(range->start);
    last = frame_at(range->end);
  }
  // A reversed range becomes an empty one, which keeps the iterators below in order.
  if (last < first) last = first;
  std::vector<audio::StereoFrame> frames(clip.frames().begin() + std::ptrdiff_t(first),
                                         clip.frames().begin() + std::ptrdiff_t(last));
  const std::size_t c = frames.size();
  // Each fade lasts 0.8 seconds but at most half the clip, so the two never overlap. At 44100 that
  // is 35280 frames; a cut of 10 frames gets 5, and one of a single frame gets none, so the
  // division by m is not reached.
  const std::size_t m = std::min(c / 2, static_cast<std::size_t>(std::floor(rate * 0.8)));
  for (std::size_t i = 0; i < m; ++i) {
    const float gain = static_cast<float>(double(i) / double(m));
    // The same gain goes to frame i and to its mirror at the other end. With m at 4 the gains are
    // 0, 0.25, 0.5 and 0.75, so the outermost frames are silent.
    for (audio::StereoFrame* f : {&frames[i], &frames[c - 1 - i]}) {
      f->left *= gain;
      f->right *= gain;
    }
  }
  return audio::AudioClip::from_frames(std::move(frames), clip.sample_rate());
}

// The cached image's path depends only on local_path and so stays the same after an update; the
// file is removed so that an old picture is not used again. A failed removal is ignored. The info
// is then set on each entry with this path, announced and saved.
Result<void> update_local_chart_info(std::string_view local_path, data::BriefChartInfo info) {
  const std::string cache = TRY(page::image_cache_path(local_path));
  std::error_code ec;
  stdfs::remove(cache, ec);
  {
    auto data = data::get_data_mut();
    for (data::LocalChart& chart : data->charts)
      if (chart.local_path == local_path) chart.info = info;
  }
  data::announce(data::Change::LocalCharts);
  return data::save_data();
}

}  // namespace tarvo::scene
