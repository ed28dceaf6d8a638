// The main scene's imports: picked chart archives (one chart, or a batch export after the
// player confirms) and resource packs, their jobs and what the scene does with results.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <fmt/format.h>

#include "app/common_l10n.h"
#include "service/data/data.h"
#include "service/data/dirty.h"
#include "app/deeplink.h"
#include "app/kit/helpers.h"
#include "app/scene/l10n.h"
#include "app/scene/main.h"
#include "app/kit/terms.h"
#include "audio/clip.h"
#include "log/log.h"
#include "engine/unzip.h"
#include "ui/dialog.h"
#include "ui/file_slot.h"
#include "ui/message.h"
#include "framework/image.h"
#include "platform/fd.h"
#include "platform/os_error.h"
#include "support/json/read.h"
#include "support/runtime.h"
#include "support/uuid.h"

namespace tarvo::scene {

namespace {

constexpr std::string_view kTarget = "tarvo::scene::main";

// "export.json" and "info.yml" are small descriptions; nothing honest comes near this.
constexpr std::uint64_t kMaxDescriptionBytes = 1 << 20;

using support::Result;

std::string tr(std::string_view key) { return module_l10n().format(key).str(); }
std::string tr(std::string_view key, const l10n::L10nArgs& args) {
  return module_l10n().format(key, args).str();
}

// Puts the translated text of key on the error as context before showing it, so the player reads
// which action failed as well as the cause.
void show_error_in(support::Error error, std::string_view key) {
  error.context(tr(key));
  page::show_error(error);
}

// O_NONBLOCK keeps open from waiting forever when the path is a named pipe without a writer, and
// O_CLOEXEC keeps the descriptor out of started programs. The whole archive is held in memory,
// hence the cap.
Result<engine::fs::Bytes> read_archive(const std::string& path) {
  ::platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return std::unexpected(::platform::os_error("", errno));
  return ::platform::read_capped_bytes(fd.get(), engine::fs::kMaxArchiveBytes);
}

// Compares the full member name, case included, so "pack/info.yml" is not found as "info.yml".
// Folder entries are passed over, and of two files with the same name the first one's index is
// returned.
std::optional<std::size_t> find_member(const engine::ext::ZipReader& zip, std::string_view name) {
  const auto& members = zip.members();
  for (std::size_t i = 0; i < members.size(); ++i)
    if (!members[i].folder && members[i].name == name) return i;
  return std::nullopt;
}

// Collects the reader's chunks in one buffer. If the read fails partway, TRY returns the error and
// the partly filled buffer is dropped.
Result<engine::fs::Bytes> read_member(engine::ext::ZipReader& zip, std::size_t index, std::uint64_t limit) {
  engine::fs::Bytes out;
  TRY(zip.read(index, limit, [&](std::span<const char> chunk) -> Result<void> {
    out.insert(out.end(), chunk.begin(), chunk.end());
    return {};
  }));
  return out;
}

// Looks at what follows the last dot, and case counts: "a.b.zip" and ".zip" match, while "a.ZIP"
// and a plain "zip" do not.
bool has_zip_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && name.substr(dot + 1) == "zip";
}

// The list holds the pack's folder name below the packs folder, not a full path. This is what
// import_respack falls back on when its options bring no register_pack.
Result<void> register_in_data(const std::string& name) {
  data::get_data_mut()->respacks.push_back(name);
  return data::save_data();
}

// A pack must hold each of these under exactly this name, and each must decode, or import_respack
// refuses the pack.
constexpr std::array<const char*, 9> kPackImages{"click.png",   "click_mh.png", "drag.png",
                                                 "drag_mh.png", "flick.png",    "flick_mh.png",
                                                 "hold.png",    "hold_mh.png",  "hit_fx.png"};
// Names without their extension, since import_respack tries several. Unlike the images, a sound
// may be absent.
constexpr std::array<const char*, 4> kPackSounds{"click", "drag", "flick", "ending"};

}  // namespace

// An "export.json" at the archive's root is what marks a batch. Without one the answer is Single
// and nothing more is checked here, so a broken chart shows up only in its own import. An
// "export.json" that cannot be read or parsed is an error, not a reason to fall back to Single.
Result<ArchiveKind> inspect_import_archive_bytes(std::span<const std::uint8_t> bytes) {
  auto zip = TRY(engine::ext::ZipReader::open(bytes));
  const auto index = find_member(zip, "export.json");
  if (!index) return archive_kind::Single{};
  auto text = TRY(read_member(zip, *index, kMaxDescriptionBytes));
  auto info = TRY(support::json::read<data::ExportInfo>(
      std::string_view(reinterpret_cast<const char*>(text.data()), text.size())));
  // Counts the files ending in ".zip": an archive of export.json, a.zip, b.zip and notes.txt gives
  // 2. The number goes into the question to the player and becomes the total of the progress text.
  std::size_t count = 0;
  for (const auto& m : zip.members())
    if (!m.folder && has_zip_extension(m.name)) ++count;
  return archive_kind::Batch{std::move(info), count};
}

Result<ArchiveKind> inspect_import_archive(const std::string& path) {
  auto bytes = TRY(read_archive(path));
  return inspect_import_archive_bytes(bytes);
}

// The description, images and sounds are all checked in memory before a folder is made, so a pack
// refused by those checks leaves nothing on disk. After that the folder is created, filled and
// registered. A failure in these later steps does not clean up here: the caller finds the folder's
// name in created and removes it.
Result<page::respack::ImportedRespack> import_respack(const std::string& path, const engine::fs::Dir& packs,
                                                      const std::string& packs_path,
                                                      std::optional<std::string>& created,
                                                      const RespackImportOptions& options) {
  auto bytes = TRY(read_archive(path));
  auto zip = TRY(engine::ext::ZipReader::open(bytes));

  const auto info_index = find_member(zip, "info.yml");
  if (!info_index) return support::fail("missing info.yml", support::ErrorKind::InvalidData);
  auto info_text =
      TRY(support::with_context(read_member(zip, *info_index, kMaxDescriptionBytes), "missing info.yml"));
  auto info =
      TRY(support::with_context(chart::core::ResPackInfo::read(std::string_view(
                                    reinterpret_cast<const char*>(info_text.data()), info_text.size())),
                                "invalid info.yml"));
  TRY(info.verify());

  for (const char* name : kPackImages) {
    const auto index = find_member(zip, name);
    if (!index) return support::failf(support::ErrorKind::InvalidData, "missing file: {}", name);
    auto image = TRY(support::with_context(read_member(zip, *index, engine::fs::kMaxFileBytes),
                                           fmt::format("failed to load image: {}", name)));
    // The decoded image is thrown away; what counts is that decoding works. The pack's own copy is
    // written by the unzip further down.
    TRY(support::with_context(framework::Image::from_file_with_format(image, std::nullopt),
                              fmt::format("failed to load image: {}", name)));
  }
  for (const char* sound : kPackSounds) {
    for (const char* ext : {".ogg", ".wav", ".mp3"}) {
      // Formats are tried in the order given: with click.wav and click.mp3 in the pack, click.wav
      // is checked and the search ends. If no format is found the loop runs out without an error.
      const auto index = find_member(zip, fmt::format("{}{}", sound, ext));
      if (!index) continue;
      // The first file found is the sound; another format of it is not tried.
      auto clip_bytes = TRY(support::with_context(read_member(zip, *index, engine::fs::kMaxFileBytes),
                                                  fmt::format("failed to load audio: {}", sound)));
      TRY(support::with_context(audio::AudioClip::create(std::move(clip_bytes)),
                                fmt::format("failed to load audio: {}", sound)));
      break;
    }
  }

  // The folder gets a random name instead of the one in info.yml, so no text from the archive
  // becomes part of the folder's path. A name already in use is drawn again.
  std::string name = support::Uuid::new_v4().to_text();
  while (TRY(engine::fs::exists_inside(packs, name))) name = support::Uuid::new_v4().to_text();
  TRY(packs.create_dir(name));
  // Set as soon as the folder exists and before the next step that can fail; otherwise the caller
  // could not find a half-filled folder to remove.
  created = name;
  auto target = TRY(engine::fs::Dir::open(packs.path() / name));

  {
    ::platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
      return std::unexpected(std::move(::platform::os_error("", errno).context("failed to unzip")));
    TRY(support::with_context(engine::ext::unzip_into(fd.get(), target, false), "failed to unzip"));
  }
  // Registering comes after unzipping, so a pack whose files could not be written is not listed. A
  // register_pack from the options replaces the entry in the player's data altogether.
  TRY(options.register_pack ? options.register_pack(name) : register_in_data(name));
  return page::respack::ImportedRespack{packs_path + "/" + name, std::move(info)};
}

// ---- the scene's steps ----

Result<void> MainScene::update_single_import() {
  if (!import_task) return {};
  // Two layers: the outer optional is empty while the job still runs, and the Result inside tells
  // how it ended.
  auto result = import_task->take();
  if (!result) return {};
  // Cleared before either outcome is handled, because touch consumes input and render_overlays
  // draws the importing overlay for as long as import_task is set.
  import_task.reset();
  if (!*result) {
    show_error_in(std::move(*result).error(), "import-failed");
    return {};
  }
  ImportedChart imported = std::move(**result);
  if (auto warnings = chart_import_warnings(imported.warn_speed_event, imported.warn_attach_ui))
    ui::Dialog::plain(tr("warning"), *warnings).show();
  ui::MessageBuilder(tr("import-success")).kind(ui::MessageKind::Ok).duration(2.0f).show();
  // The order is data, disk, then the scene's list. A failed save returns at the TRY, so neither
  // the reload nor the announcement happens for it.
  data::get_data_mut()->charts.push_back(std::move(imported.chart));
  TRY(data::save_data());
  reload_local_charts();
  data::announce(data::Change::LocalCharts);
  return {};
}

Result<void> MainScene::update_picked_file() {
  // Taking the file claims it from the slot, whoever asked for it. That is why an id not handled
  // here is handed back at the end.
  auto picked = ui::take_file();
  if (!picked) return {};
  auto& [id, path] = *picked;
  if (id == deeplink::kImportRequest) {
    auto kind = inspect_import_archive(path);
    if (!kind) {
      show_error_in(std::move(kind).error(), "import-failed");
      return {};
    }
    if (std::holds_alternative<archive_kind::Single>(*kind)) {
      ImportOptions options;
      options.root = root;
      import_task.emplace(import_zip_file(path, std::move(options)));
      return {};
    }
    auto& batch = std::get<archive_kind::Batch>(*kind);
    // Nothing is imported yet. The archive's path and description wait in batch_pending until
    // update_batch finds the batch_confirmed flag that is given to the dialog here.
    batch_total = batch.count;
    batch_pending = BatchPending{path, std::move(batch.info)};
    l10n::L10nArgs args;
    args.set("count", batch.count);
    confirm_dialog(tr("batch-import"), tr("batch-import-confirm", args), batch_confirmed);
    return {};
  }
  if (id == kRespackImportRequest) {
    auto packs_path = TRY(root->respack_dir());
    auto packs = TRY(engine::fs::Dir::open(packs_path));
    // The job owns its path and folder and refers to nothing in the scene. The folder handle
    // travels on into the outcome, where update_respack_import needs it to remove a half-made
    // pack.
    auto job = [path = path, packs = std::move(packs),
                packs_path = std::move(packs_path)]() -> asio::awaitable<Result<RespackOutcome>> {
      // The import decodes and unzips, so it runs as blocking work and the coroutine merely awaits
      // it, leaving the frames to go on.
      auto work = [path, packs, packs_path]() -> Result<RespackOutcome> {
        std::optional<std::string> created;
        auto result = import_respack(path, packs, packs_path, created);
        return RespackOutcome{std::move(result), std::move(created), packs};
      };
      co_return co_await support::run_blocking(std::move(work));
    };
    respack_task.emplace(std::move(job));
    return {};
  }
  ui::return_file(std::move(id), std::move(path));
  return {};
}

Result<void> MainScene::update_respack_import() {
  if (!respack_task) return {};
  auto taken = respack_task->take();
  if (!taken) return {};
  respack_task.reset();
  // This is a failure of the job itself, which brings no outcome and so no folder name. The
  // import's own error sits one layer deeper, in outcome.result, next to the folder it may have
  // created.
  if (!*taken) {
    show_error_in(std::move(*taken).error(), "import-respack-failed");
    return {};
  }
  RespackOutcome& outcome = **taken;
  if (!outcome.result) {
    show_error_in(std::move(outcome.result).error(), "import-respack-failed");
    // The import error is already on screen here, so a removal that fails cannot hide it. created
    // is empty if the pack was refused before its folder was made.
    if (outcome.created) TRY(outcome.packs.remove_dir_all(*outcome.created));
    return {};
  }
  // The pack page asked for the file; any other page on top drops it.
  if (!pages.empty()) TRY(pages.back()->on_result(std::move(*outcome.result), shared));
  ui::MessageBuilder(tr("import-respack-success")).kind(ui::MessageKind::Info).duration(2.0f).show();
  return {};
}

Result<void> MainScene::update_batch() {
  // exchange reads the answer and clears it in one step, so one confirmation starts at most one
  // batch.
  if (batch_confirmed->exchange(false) && batch_pending) {
    BatchPending pending = std::move(*batch_pending);
    batch_pending.reset();
    if (!batch_start) {
      QUIL_WARN(kTarget, "no batch importer is installed; the batch archive {} is not imported",
                pending.path);
    } else {
      BatchJob job = batch_start->start(std::move(pending.path), std::move(pending.info));
      batch_progress.emplace(std::move(job.progress));
      // Items stay in the list after a batch ends, so they must go before the next one starts, or
      // its result would add the old charts again.
      batch_items.clear();
      batch_task.emplace(std::move(job.task));
    }
  }

  // peek leaves the result in the task; it is taken further down, once the remaining messages have
  // been read.
  const auto finished = [&] { return batch_task && batch_task->peek()->has_value(); };
  if (batch_progress && !finished()) {
    // While the job runs, one message is taken per frame, so the count shown rises step by step.
    auto got = batch_progress->try_recv();
    if (got.status == support::RecvStatus::Message) {
      batch_items.push_back(std::move(*got.message));
    } else if (got.status == support::RecvStatus::Closed && !finished()) {
      // The job may end between the first look and the receive, and its channel then closes
      // normally. finished is therefore asked a second time before the closed channel is reported.
      std::fputs("import thread panicked\n", stderr);
      batch_progress.reset();
    }
  }
  if (!finished()) return {};

  // Whatever the job sent before it ended belongs to the batch, one item a frame or not.
  while (batch_progress) {
    auto got = batch_progress->try_recv();
    if (got.status != support::RecvStatus::Message) break;
    batch_items.push_back(std::move(*got.message));
  }
  auto result = std::move(*batch_task->take());
  batch_task.reset();
  batch_progress.reset();

  // The charts received so far have folders on disk but are not in the player's data yet, so
  // removing the folders undoes them. Skipped items are passed over, and a folder that cannot be
  // removed is logged without stopping the rest.
  if (!result) {
    auto charts_path = TRY(root->charts_dir());
    auto charts = TRY(engine::fs::Dir::open(charts_path));
    for (const BatchItem& item : batch_items) {
      const auto* imported = std::get_if<batch_item::Imported>(&item);
      if (!imported) continue;
      // Only a folder below the charts folder is removed, never the folder itself, and
      // no link is followed.
      if (auto removed = charts.remove_dir_all(imported->chart.local_path); !removed)
        QUIL_WARN(kTarget, {tarvo_log::field("err", removed.error())},
                  "failed to remove the folder of a chart of a failed batch: {:?}",
                  imported->chart.local_path);
    }
    show_error_in(std::move(result).error(), "batch-import-failed");
    return {};
  }

  std::vector<std::string> warnings;
  std::vector<std::string> skipped;
  std::size_t count = 0;
  {
    // The block ends this mutable access to the data before save_data is called.
    auto data = data::get_data_mut();
    for (const BatchItem& item : batch_items) {
      // Items of the kinds Imported, Skipped, Imported add two charts, give a count of 2 and put
      // one name in the skipped list.
      if (const auto* imported = std::get_if<batch_item::Imported>(&item)) {
        if (auto w = chart_import_warnings(imported->warn_speed_event, imported->warn_attach_ui))
          warnings.push_back(imported->chart.info.name + "\n" + *w);
        data->charts.push_back(imported->chart);
        ++count;
      } else {
        skipped.push_back(std::get<batch_item::Skipped>(item).name);
      }
    }
  }
  TRY(data::save_data());
  reload_local_charts();
  data::announce(data::Change::LocalCharts);

  l10n::L10nArgs args;
  args.set("count", count);
  std::string message = tr("batch-import-success", args);
  if (!skipped.empty()) {
    l10n::L10nArgs names;
    names.set("charts", fmt::format("{}", fmt::join(skipped, ", ")));
    message += "\n" + tr("batch-import-downloaded-skipped", names);
  }
  if (!warnings.empty()) message += "\n\n" + fmt::format("{}", fmt::join(warnings, "\n\n"));
  ui::Dialog::simple(std::move(message)).show();
  return {};
}

void MainScene::render_overlays(ui::Ui& ui) {
  const float t = shared.t;
  if (import_task) ui.loading_overlay_text(tr("importing"), t);
  if (deeplink_download) deeplink::render_deeplink_downloading(*deeplink_download, ui, t);
  if (deeplink_opening) deeplink::render_deeplink_opening(deeplink_opening->cancel, ui, t);
  if (batch_task) {
    l10n::L10nArgs args;
    // Imported and skipped items both count as done: two imported and one skipped out of five show
    // as 3 of 5.
    args.set("current", batch_items.size());
    args.set("total", batch_total);
    ui.loading_overlay_text(tr("batch-importing", args), t);
  }
}

}  // namespace tarvo::scene
