/*
 * Adapts the chart grid's tag dialog, rating dialog, deletion and file export to the interfaces
 * the song scene works with. `chart_grid_song_tools` hands out a `GridTools`, which creates the
 * dialogs and forwards the rest. Results are polled: the `take_` methods return nullopt while
 * there is nothing to hand over.
 */
#include "app/scene/song/tools.h"

#include <unistd.h>

#include <cerrno>
#include <utility>
#include <variant>

#include "app/charts_view.h"
#include "app/page/library/export_target.h"
#include "app/rate.h"
#include "app/tags.h"
#include "platform/fd.h"
#include "platform/os_error.h"

namespace tarvo::scene {

namespace {

// Open while it shows or animates in or out: the scene draws and touches it only then.
template <class Dialog>
bool visible(const Dialog& d) {
  return d.shown || d.animating();
}

// Forwards to the grid's tags dialog; an answer waits in `dialog_.result` until `take_confirmed`
// collects it.
class GridTags final : public SongTagsDialog {
 public:
  void set_tags(const std::vector<std::string>& tags) override { dialog_.set_tags(tags); }
  void show(float rt) override { dialog_.open(rt); }
  bool shown() const override { return visible(dialog_); }
  void update(float rt) override { dialog_.update(rt); }
  void render(ui::Ui& ui, float rt) override { dialog_.render(ui, rt); }
  bool touch(const framework::Touch& touch, float rt) override { return dialog_.touch(touch, rt); }
  std::optional<std::vector<std::string>> take_confirmed() override {
    // The exchange clears the answer as it reads it, so one confirmation is reported once. No
    // answer yet and an answer of false both give nullopt.
    if (!std::exchange(dialog_.result, std::nullopt).value_or(false)) return std::nullopt;
    std::vector<std::string> tags = dialog_.wanted.tags;
    // The division travels as the last entry of the tag list, after the wanted tags.
    tags.emplace_back(dialog_.division);
    return tags;
  }

 private:
  tags::TagsDialog dialog_{false};
};

// The score goes in and comes out through `dialog_.first.value`, so `set_score` decides what a
// confirmation without further input returns.
class GridRate final : public SongRateDialog {
 public:
  explicit GridRate(engine::SharedTexture star) : dialog_(false, std::move(star)) {}
  void set_score(std::int16_t score) override { dialog_.first.value = score; }
  void show(float rt) override { dialog_.open(rt); }
  void close(float rt) override { dialog_.close(rt); }
  bool shown() const override { return visible(dialog_); }
  void update(float rt) override { dialog_.finish_animation(rt); }
  void render(ui::Ui& ui, float rt) override { dialog_.render(ui, rt); }
  bool touch(const framework::Touch& touch, float rt) override { return dialog_.touch(touch, rt); }
  std::optional<std::int16_t> take_confirmed() override {
    // Any state other than Confirmed looks the same to the caller: no score.
    if (dialog_.take_confirmed() != rate::Confirmed::Confirmed) return std::nullopt;
    return dialog_.first.value;
  }

 private:
  rate::RateDialog dialog_;
};

// Holds no state of its own; export progress is tracked by the token that the caller keeps and
// passes back.
class GridTools final : public SongSceneTools {
 public:
  support::Result<void> delete_local_chart(const std::string& local_path) override {
    return charts_view::delete_local_chart(local_path);
  }
  ExportToken pick_export_file(std::string file_name) override {
    return page::library::pick_export_file(std::move(file_name));
  }
  // Nullopt means no outcome for this token; otherwise the caller gets an error, with a cancelled
  // export reported as kind Cancelled, or a target ready for writing.
  std::optional<support::Result<ExportTarget>> take_export_file(ExportToken token) override {
    auto outcome = page::library::take_export_file(token);
    if (!outcome) return std::nullopt;
    if (auto* error = std::get_if<support::Error>(&*outcome)) return std::unexpected(std::move(*error));
    if (std::holds_alternative<page::library::ExportCancelled>(*outcome))
      return support::fail("export cancelled", support::ErrorKind::Cancelled);
    // The scene's target owns the file through the grid's target: commit renames it over
    // the chosen path, remove drops the temporary file.
    auto grid = std::make_shared<page::library::ExportTarget>(
        std::move(std::get<page::library::ExportTarget>(*outcome)));
    ExportTarget target;
    // A second descriptor for the same open file: the scene can close its own while the grid's
    // target keeps the other. If `dup` fails, `grid` is released on return.
    const int fd = ::dup(grid->fd());
    if (fd < 0) return std::unexpected(::platform::os_error("cannot share the export file", errno));
    target.file = ::platform::UniqueFd(fd);
    // Both callbacks hold `grid`, so the grid's target lives until the last of them is gone.
    target.commit = [grid] { return grid->commit(); };
    target.remove = [grid] { return grid->discard(); };
    return target;
  }
  void notify_exported() override { page::library::notify_exported(); }
  std::unique_ptr<SongTagsDialog> make_tags_dialog() override { return std::make_unique<GridTags>(); }
  std::unique_ptr<SongRateDialog> make_rate_dialog(engine::SharedTexture star) override {
    return std::make_unique<GridRate>(std::move(star));
  }
};

}  // namespace

// Each call makes a new, independent object.
std::shared_ptr<SongSceneTools> chart_grid_song_tools() { return std::make_shared<GridTools>(); }

}  // namespace tarvo::scene
