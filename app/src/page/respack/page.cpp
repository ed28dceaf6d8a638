// The resource-pack page: construction with the scan of the installed packs, the rows'
// loads, the per-frame update, touches and drawing.

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/common_l10n.h"
#include "service/data/data.h"
#include "app/kit/helpers.h"
#include "app/page/respack.h"
#include "app/kit/respack_folder.h"
#include "app/kit/terms.h"
#include "engine/audio.h"
#include "engine/fs.h"
#include "engine/zip.h"
#include "framework/context.h"
#include "framework/texture.h"
#include "l10n/local.h"
#include "log/log.h"
#include "platform/fd.h"
#include "support/saturate.h"
#include "support/thread.h"
#include "ui/colors.h"
#include "ui/dialog.h"
#include "ui/input.h"
#include "ui/message.h"
#include "ui/respack_list.h"
#include "ui/text.h"

// Runs the page that lists the built-in resource pack in row 0 and the installed ones after it,
// with a live preview of the selected pack. Row i > 0 is meant to match entry i - 1 of
// Data.respacks, and create, select and delete_selected rely on that offset. Choosing a row starts
// a job that update polls; when it finishes, the pack, its particle emitter and its three sounds
// are put in place and render_detail switches from the loading sign to the preview. Deletion and
// export start in touch but are carried out from update, the zip itself on a detached thread that
// reports back over a channel.
QUIL_L10N_MODULE(tarvo::page::respack, app_page_respack)

namespace tarvo::page::respack {

namespace {

using chart::core::ResourcePack;
using framework::Color;
using framework::Rect;
using framework::Vec2;
using support::Result;
using ui::Path;
using ui::Ui;

constexpr std::string_view kTarget = "tarvo::page::respack";
// Both are in the units of state.t. A note falls for 0.9 of every 1.5, so 0.6 is left for the hit
// effect before the next note starts.
constexpr float kCycle = 1.5f;
constexpr float kFall = 0.9f;

std::string tr(std::string_view key) { return module_l10n().format(key).str(); }
std::string tr(std::string_view key, const l10n::L10nArgs& args) {
  return module_l10n().format(key, args).str();
}

using ui::black;

// The pack is taken by value so the coroutine frame owns it; a reference could dangle by the time
// the job is first polled.
PackJob ready_pack(ResourcePack pack) { co_return std::move(pack); }

Result<void> save(const DataRoot& root) {
  auto folder = root.data_dir();
  if (!folder) return std::unexpected(std::move(folder).error());
  return data::DATA.save(*folder);
}

float note_scale() { return data::get_data()->config.note_scale; }
float volume_sfx() { return data::get_data()->config.volume_sfx; }

// An image drawn whole at its own aspect ratio.
void draw_image(Ui& ui, const engine::SharedTexture& texture, Rect rect) {
  ui.fill_rect(rect, ui::Shading(texture.texture(), rect, engine::ScaleType::Fit));
}

}  // namespace

// Replaces one byte by one byte, so the length stays the same: "a/b:c" becomes "a_b_c". The
// replaced characters are all ASCII, which never occurs inside a multi-byte UTF-8 sequence, so
// other scripts pass through intact. An empty name stays empty.
std::string sanitize_file_name(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    switch (c) {
      case '"':
      case '*':
      case '/':
      case ':':
      case '<':
      case '>':
      case '?':
      case '\\':
      case '|':
        c = '_';
        break;
      default:
        break;
    }
  }
  return out;
}

// Starts the job that take_finished_load later collects. A row that already holds its pack does
// not read it again, but still goes through a job, because the emitter and the sounds belong to
// the page and must be rebuilt for whichever pack is selected.
void ResPackItem::load() {
  if (pack) {
    ResourcePack cached = std::move(*pack);
    // A moved-from optional still counts as engaged. Without the reset, render_detail would take
    // the emptied pack for a loaded one and draw it while the job is pending.
    pack.reset();
    load_job.reset();
    load_job.emplace(ready_pack(std::move(cached)));
    return;
  }
  std::optional<std::string> folder;
  // Row 0 has no path, so from_path gets an empty optional for the built-in pack.
  if (path) folder = path->string();
  load_job.reset();
  load_job.emplace(ResourcePack::from_path(std::move(folder)));
}

std::vector<std::string> load_installed_packs(const std::filesystem::path& respack_dir,
                                              const std::vector<std::string>& names,
                                              std::vector<ResPackItem>& items) {
  std::vector<std::string> kept;
  for (const std::string& name : names) {
    auto folder = pack_folder(respack_dir, name);
    if (!folder) {
      QUIL_WARN(kTarget, "resource pack name {:?} refused: {}", name, folder.error().one_line());
      continue;
    }
    std::error_code ec;
    // A link is not a pack folder: it could lead the load, the export and the deletion
    // elsewhere.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(*folder, ec))) continue;
    // info.yml is small; a huge one is not a pack's.
    auto text = platform::read_capped(*folder / "info.yml", 1 << 20);
    if (!text) continue;
    auto info = chart::core::ResPackInfo::read(std::string_view(text->data(), text->size()));
    if (!info) continue;
    ResPackItem row;
    row.name = std::move(info->name);
    row.path = std::move(*folder);
    items.push_back(std::move(row));
    // Has to stay paired with the push_back of the row: a name kept without a row, or the reverse,
    // would shift the index of everything after it.
    kept.push_back(name);
  }
  return kept;
}

// Splits the running time into a cycle number, the note kind for that cycle and the fall progress
// p. At t = 4.0 the cycle is floor(4 / 1.5) = 2, the kind is 2 and p = (4 - 3) / 0.9, about 1.11,
// so the note has landed. p runs from 0 to about 1.67, and a value above 1 means the pause after
// the fall.
PreviewFrame preview_frame(float t) {
  PreviewFrame f;
  f.cycle = support::saturating_cast<std::uint32_t>(std::floor(t / kCycle));
  f.kind = f.cycle % 3;
  f.p = (t - kCycle * static_cast<float>(f.cycle)) / kFall;
  return f;
}

// Yields the kind once per cycle, on the first call after the note has landed, and remembers the
// cycle so that later frames of the same pause return nothing. With t = 4.0 it returns 2 and
// stores cycle 2; the next hit can only come after 4.5 + 0.9 = 5.4, with kind 0. A cycle whose
// pause falls entirely between two calls gives no hit.
std::optional<std::uint32_t> take_preview_hit(float t, std::uint32_t& last_hit_cycle) {
  const PreviewFrame f = preview_frame(t);
  if (!(f.p > 1) || f.cycle == last_hit_cycle) return std::nullopt;
  last_hit_cycle = f.cycle;
  return f.kind;
}

// Cuts a hold note into two end caps and a body. The caps take a0 and a1 rows from the two ends of
// the hold texture and are scaled by the drawn width, so they keep their shape however long the
// hold is; only the body follows the length of rect.
std::vector<HoldSlice> hold_slices(Rect rect, float mapped_height, const chart::core::NoteSkin& style,
                                   bool repeat, bool compact) {
  const float tw = style.hold.width(), th = style.hold.height();
  const float a0 = style.hold_atlas[0], a1 = style.hold_atlas[1];
  const float d = compact ? 0.5f : 1.0f;
  const float h1 = rect.w * a0 / tw;
  const float h2 = rect.w * a1 / tw;
  std::vector<HoldSlice> out;
  // With d = 1 the cap lies wholly outside rect, with d = 0.5 it straddles the edge. For a width
  // of 0.16, a texture 200 wide and a0 = 50, h1 is 0.04: the cap covers y - 0.04 to y normally and
  // y - 0.02 to y + 0.02 when compact. The other end mirrors this.
  out.push_back({{0, 0, tw, a0}, {rect.x, rect.y - h1 * d, rect.w, h1}, false});
  out.push_back({{0, th - a1, tw, a1}, {rect.x, rect.y + rect.h - (1 - d) * h2, rect.w, h2}, false});
  if (repeat && style.hold_body) {
    const float bw = style.hold_body->width();
    // The source height grows with the drawn height, so a longer hold shows more of the body
    // texture instead of stretching it. With mapped_height 0.8 and a width of 0.16, it is 0.8 /
    // 0.16 * 0.5 = 2.5 texture widths.
    out.push_back({{0, 0, bw, mapped_height / rect.w * 0.5f * bw}, rect, true});
  } else {
    out.push_back({{0, a0, tw, th - a0 - a1}, rect, false});
  }
  return out;
}

// Draws the slices in the order hold_slices gives them, so the body comes last and covers the
// inner halves of compact caps. The slices are laid out in local coordinates and mapped to global
// ones here, because draw_texture_ex is called directly and not through ui; the tint carries
// ui.alpha for the same reason.
void ResPackPage::render_hold(Ui& ui, Rect rect, const chart::core::NoteSkin& style, bool repeat,
                              bool compact) {
  const float mapped_height = ui.rect_to_global(rect).h;
  const Color tint{1, 1, 1, ui.alpha};
  for (const HoldSlice& slice : hold_slices(rect, mapped_height, style, repeat, compact)) {
    const Rect dest = ui.rect_to_global(slice.dest);
    const engine::SharedTexture& texture = slice.body ? *style.hold_body : style.hold;
    framework::DrawTextureParams params;
    params.dest_size = Vec2{dest.w, dest.h};
    params.source = slice.source;
    framework::draw_texture_ex(texture.texture(), dest.x, dest.y, tint, params);
  }
}

// Runs on its own thread and owns all it is given, so it needs nothing from the page. The target
// is committed only after the whole folder has been zipped; if either step fails it is discarded,
// and the first error is what gets reported, while a failed discard is only logged.
void respack_export_worker(support::Sender<ExportResult> done, std::filesystem::path folder,
                           library::ExportTarget target) {
  ExportResult result = engine::ext::zip_dir_to_file(folder, target.fd());
  if (result) result = target.commit();
  if (!result) {
    if (auto removed = target.discard(); !removed)
      QUIL_WARN(kTarget, "failed to remove the export file: {}", removed.error().one_line());
  }
  // The page may be gone; nobody waits for the result then.
  (void)done.send(std::move(result));
}

// ---- The page --------------------------------------------------------------------------

Result<std::unique_ptr<ResPackPage>> ResPackPage::create(icons::SharedIcons icons, ResPackEnv env) {
  // The list is made from Data.respacks, which already names every imported pack.
  auto dir = env.root->respack_dir();
  if (!dir) return std::unexpected(std::move(dir).error());
  const std::filesystem::path folder(*dir);

  std::vector<ResPackItem> items(1);
  items[0].name = tr("default");
  std::size_t selected = 0;
  engine::config::Config config;
  {
    // The names are copied and the read handle is dropped before get_data_mut is called; the
    // folders are then scanned without holding any handle to the data.
    std::vector<std::string> names;
    {
      auto data = data::get_data();
      names = data->respacks;
    }
    auto kept = load_installed_packs(folder, names, items);
    auto data = data::get_data_mut();
    data->respacks = std::move(kept);
    const std::uint64_t n = items.size() - 1;
    // A stored index may point past the end once broken packs have been dropped. With two rows
    // left besides the built-in one, a respack_id of 4 becomes 2; with none left it becomes 0, the
    // built-in pack.
    if (data->respack_id > n) data->respack_id = n;
    selected = static_cast<std::size_t>(data->respack_id);
    config = data->config;
  }
  // Comes after the block so that the mutable handle is already released when the data is saved.
  TRY(save(*env.root));
  items[selected].load();

  auto audio = env.audio ? env.audio(config) : engine::create_audio_manager(config);
  if (!audio) return std::unexpected(std::move(audio).error());

  std::unique_ptr<ResPackPage> page(new ResPackPage(std::move(*audio), std::move(icons)));
  page->items = std::move(items);
  page->selected = selected;
  page->respack_folder = folder;
  page->root_ = env.root;
  return page;
}

ResPackPage::~ResPackPage() {
  // Covers only a file dialog that is still open. An export thread already running is detached and
  // finishes by itself.
  if (export_request) library::abandon_export_file(*export_request);
}

Label ResPackPage::label() { return Label(tr("label")); }

// The index must be a valid row. The choice is saved before the load starts, so it is kept even if
// the pack then fails to load.
Result<void> ResPackPage::select(std::size_t index) {
  selected = index;
  data::get_data_mut()->respack_id = index;
  TRY(save(*root_));
  items[index].load();
  return {};
}

// Called every frame and returns at once while the job is pending. A pack that fails to load is
// shown to the user and the page goes on, whereas a failure to build the emitter or a sound is
// returned to the caller of update.
Result<void> ResPackPage::take_finished_load() {
  ResPackItem& item = items[selected];
  if (!item.load_job || !item.load_job->poll()) return {};
  Result<ResourcePack> loaded = item.load_job->take_result();
  item.load_job.reset();
  if (!loaded) {
    support::Error error = std::move(loaded).error();
    error.context(tr("load-failed"));
    show_error(error);
    return {};
  }
  auto emitter =
      chart::core::ParticleEmitter::create(*loaded, note_scale() * 0.6f, loaded->info.hide_particles);
  if (!emitter) return std::unexpected(std::move(emitter).error());
  preview_emitter.reset();
  preview_emitter.emplace(std::move(*emitter));
  auto click = preview_audio.create_sfx(loaded->sfx_click);
  if (!click) return std::unexpected(std::move(click).error());
  auto drag = preview_audio.create_sfx(loaded->sfx_drag);
  if (!drag) return std::unexpected(std::move(drag).error());
  auto flick = preview_audio.create_sfx(loaded->sfx_flick);
  if (!flick) return std::unexpected(std::move(flick).error());
  preview_sfx.reset();
  preview_sfx.emplace(std::array<audio::Sfx, 3>{std::move(*click), std::move(*drag), std::move(*flick)});
  // Set last, since the emitter and the sounds are built from loaded and the move empties it. It
  // is also what makes render_detail leave the loading state, so everything the preview uses is
  // ready by then.
  item.pack = std::move(*loaded);
  return {};
}

// The folder goes first: if its removal fails, the rows and the stored list are left as they were.
// Afterwards the row above becomes the selected one. Deleting row 2 erases respacks[1] and selects
// row 1; deleting row 1 falls back to the built-in pack.
Result<void> ResPackPage::delete_selected() {
  // The confirmation may have outlived the selection it was asked for.
  const std::size_t i = selected;
  if (i == 0 || i >= items.size() || !items[i].path) return {};
  // The folder name is taken from the path, not from item.name, which is the title read from
  // info.yml and may differ.
  const std::string name = items[i].path->filename().string();
  if (!is_plain_pack_name(name))
    return support::fail("invalid resource pack name", support::ErrorKind::InvalidInput);
  auto dir = engine::fs::Dir::open(respack_folder);
  if (!dir) return std::unexpected(std::move(dir).error());
  TRY(dir->remove_dir_all(name));
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
  {
    auto data = data::get_data_mut();
    if (i - 1 < data->respacks.size())
      data->respacks.erase(data->respacks.begin() + static_cast<std::ptrdiff_t>(i - 1));
    data->respack_id = i - 1;
  }
  selected = i - 1;
  TRY(save(*root_));
  items[selected].load();
  ui::post_message(tr("deleted"), 2, ui::MessageKind::Ok);
  return {};
}

// The source path is copied now, so selecting another row while the file dialog is open does not
// change what is exported.
void ResPackPage::request_export() {
  const ResPackItem& item = items[selected];
  const std::string name = sanitize_file_name(item.name);
  export_source = item.path;
  // An earlier request still open is superseded; its file, if one comes, is removed.
  if (export_request) library::abandon_export_file(*export_request);
  export_request = library::pick_export_file(name + ".zip");
}

// Polls two stages, either of which may be idle: first the file dialog, whose chosen target starts
// the worker, then the worker's result. Neither stage blocks the frame.
void ResPackPage::update_export() {
  if (export_request) {
    if (auto outcome = library::take_export_file(*export_request)) {
      export_request.reset();
      std::optional<std::filesystem::path> source = std::move(export_source);
      // Moving out of an optional leaves it engaged, so it is cleared explicitly.
      export_source.reset();
      if (auto* error = std::get_if<support::Error>(&*outcome)) {
        show_error(*error);
      } else if (auto* target = std::get_if<library::ExportTarget>(&*outcome)) {
        if (!source) {
          (void)target->discard();
          show_error(support::Error("No resource pack selected for export"));
        } else {
          auto [tx, rx] = support::channel<ExportResult>();
          auto worker = [tx = std::move(tx), folder = std::move(*source),
                         file = std::move(*target)]() mutable {
            respack_export_worker(std::move(tx), std::move(folder), std::move(file));
          };
          auto thread = support::spawn_named_thread("respack-export", std::move(worker));
          if (thread) {
            thread->detach();
            export_result.reset();
            export_result.emplace(std::move(rx));
          } else {
            // The worker, with the target, is gone: its temporary file went with it.
            show_error(thread.error());
          }
        }
      }
      // A cancelled dialog: nothing to say.
    }
  }
  if (export_result) {
    auto got = export_result->try_recv();
    switch (got.status) {
      case support::RecvStatus::Message:
        if (!*got.message)
          show_error(got.message->error());
        else
          library::notify_exported();
        export_result.reset();
        break;
      // The sender was destroyed without delivering a result, so none will come and the receiver
      // is dropped.
      case support::RecvStatus::Closed:
        show_error(support::Error("Export thread panicked"));
        export_result.reset();
        break;
      case support::RecvStatus::Empty:
        break;
    }
  }
}

Result<void> ResPackPage::update(SharedState& state) {
  scroll.update(state.rt);
  TRY(take_finished_load());
  // exchange clears the flag as it reads it, so one confirmation deletes one pack. If collecting
  // the load returns an error, this line is not reached and the confirmation waits for a later
  // update.
  if (delete_confirmed->exchange(false)) TRY(delete_selected());
  update_export();
  return {};
}

// The pointer form of any_cast gives null for a result of another type, which is ignored here. The
// new row goes at the end, so existing indices and the selection stay valid, and its pack is
// loaded only once the row is chosen.
Result<void> ResPackPage::on_result(std::any result, SharedState&) {
  auto* imported = std::any_cast<ImportedRespack>(&result);
  if (!imported) return {};
  ResPackItem row;
  row.name = std::move(imported->info.name);
  row.path = std::filesystem::path(imported->path);
  items.push_back(std::move(row));
  return {};
}

Result<bool> ResPackPage::touch(const framework::Touch& touch, SharedState& state) {
  const float t = state.t;
  // The scroll area is asked first, so a touch it claims never reaches the row buttons.
  if (scroll.touch(touch, state.rt)) return true;
  if (import_button.touch(touch, t)) {
    ui::request_file(scene::kRespackImportRequest);
    return true;
  }
  // Rows do not react while the selected pack is loading. take_finished_load polls the selected
  // row only, so switching away now would leave this row's job uncollected.
  if (!items[selected].load_job) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].button.touch(touch, t)) {
        TRY(select(i));
        return true;
      }
    }
  }
  if (const auto& pack = items[selected].pack; pack && info_button.touch(touch, t)) {
    l10n::L10nArgs args;
    args.set("name", items[selected].name);
    args.set("author", pack->info.author);
    args.set("desc", pack->info.description);
    ui::Dialog::plain(tr("info"), tr("info-content", args))
        .with_listener([](ui::Dialog&, std::int32_t code) { return code == -2; })
        .show();
    return true;
  }
  // Same condition as in render_detail: the button is not drawn for the built-in pack, so a touch
  // must not be matched against its place from an earlier frame.
  if (selected != 0 && export_button.touch(touch, t)) {
    request_export();
    return true;
  }
  if (delete_button.touch(touch, t)) {
    if (selected != 0)
      scene::confirm_delete(delete_confirmed);
    else
      ui::post_message(tr("cant-delete-builtin"), 2, ui::MessageKind::Error);
    return true;
  }
  return false;
}

void ResPackPage::render_detail(Ui& ui, Rect panel, float t) {
  const float px = panel.x, py = panel.y, pw = panel.w, ph = panel.h;
  ResPackItem& item = items[selected];
  if (!item.pack) {
    ui.loading(px + pw / 2, py + ph / 2, t, framework::WHITE);
  } else {
    const ResourcePack& pack = *item.pack;
    const chart::core::NoteSkin& skin = pack.note_skin;
    const chart::core::NoteSkin& mh = pack.note_skin_mh;
    const std::array<const engine::SharedTexture*, 3> plain{&skin.click, &skin.drag, &skin.flick};
    const std::array<const engine::SharedTexture*, 3> multi{&mh.click, &mh.drag, &mh.flick};
    for (std::size_t k = 0; k < 3; ++k) {
      // Spreads the three notes evenly down the panel: with ph = 1.0 their centres lie 0.1, 0.4
      // and 0.7 below its top.
      const float cy = py + 0.1f + static_cast<float>(k) * (ph - 0.4f) / 2;
      const float w = 0.16f, h = w * plain[k]->height() / plain[k]->width();
      draw_image(ui, *plain[k], {px + 0.07f, cy - h / 2, w, h});
      // Gives the second texture the same scale per pixel as the plain one, so a wider image is
      // drawn wider. Against a plain note 200 wide, one of 220 gets 0.16 * 220 / 200 = 0.176.
      const float mw = w * multi[k]->width() / plain[k]->width();
      const float mhh = mw * multi[k]->height() / multi[k]->width();
      draw_image(ui, *multi[k], {px + 0.358f - mw / 2, cy - mhh / 2, mw, mhh});
    }
    const bool repeat = pack.info.hold_repeat, compact = pack.info.hold_compact;
    render_hold(ui, {0.1f, py + 0.1f, 0.16f, ph - 0.38f}, skin, repeat, compact);
    render_hold(ui, {0.3f, py + 0.1f, 0.16f * mh.hold.width() / skin.hold.width(), ph - 0.38f}, mh, repeat,
                compact);
    // Drawn before a new hit is emitted below, so fresh particles first appear on the next frame.
    if (preview_emitter) preview_emitter->draw(framework::get_frame_time());

    ui.fill_rect({0.53f, 0.116f, 0.4f, 0.008f}, framework::WHITE);
    const PreviewFrame f = preview_frame(t);
    if (f.p <= 1) {
      const engine::SharedTexture& note = *plain[f.kind];
      const float w = 0.16f, h = w * note.height() / note.width();
      const float y0 = py + 0.16f;
      // Moves the centre in a straight line from y0 at p = 0 to 0.12 at p = 1, the middle of the
      // bar drawn above. The particles start at x = 0.73, the centre of the note: 0.65 + 0.16 / 2.
      // These numbers have to change together.
      const float cy = y0 + (0.12f - y0) * f.p;
      draw_image(ui, note, {0.65f, cy - h / 2, w, h});
    } else if (auto kind = take_preview_hit(t, last_hit_cycle)) {
      if (preview_emitter) preview_emitter->emit_at(0.73f, 0.12f, 0, pack.info.fx_perfect_color());
      // A full request ring skips the sound.
      if (preview_sfx) (void)(*preview_sfx)[*kind].play({volume_sfx()});
    }
    ui.text(item.name)
        .pos(px + 0.05f, py + ph - 0.05f)
        .anchor(0, 1)
        .size(1.2f)
        .max_width(pw - 0.1f)
        .color(framework::WHITE)
        .draw();
  }

  const auto icon_button = [&](ui::ShadowButton& button, Rect r, const engine::SharedTexture& icon) {
    button.render(ui, r, t, [&](Ui& u, const Path& path) {
      u.fill_path(path, black(0.2f));
      const Rect inset{r.x + 0.02f, r.y + 0.02f, r.w - 0.04f, r.h - 0.04f};
      draw_image(u, icon, inset);
    });
  };
  icon_button(delete_button, {px + pw - 0.16f, py + ph - 0.16f, 0.12f, 0.12f}, icons->delete_);
  if (item.pack) icon_button(info_button, {px + pw - 0.30f, py + ph - 0.16f, 0.12f, 0.12f}, icons->info);
  if (selected != 0) {
    const std::string text = tr("export");
    const float tw = ui.text(text).size(0.56f).measure().w;
    // 0.12 is the room around the text: 0.02 margin, 0.06 icon, 0.02 gap and 0.02 at the right. A
    // text 0.2 wide gives a button of 0.32, placed from its right edge so that it grows to the
    // left.
    const float w = tw + 0.12f;
    const Rect r{px + pw - 0.02f - w, py + 0.02f, w, 0.1f};
    export_button.render(ui, r, t, [&](Ui& u, const Path& path) {
      u.fill_path(path, black(0.2f));
      draw_image(u, icons->export_, {r.x + 0.02f, r.y + 0.02f, 0.06f, 0.06f});
      u.text(text).pos(r.x + 0.1f, r.y + 0.05f).anchor(0, 0.5f).size(0.56f).color(framework::WHITE).draw();
    });
  }
}

Result<void> ResPackPage::render(Ui& ui, SharedState& state) {
  const float t = state.t;
  const float a = ui.aspect;
  // Both panels share top and height. With a = 0.5625 they start at -0.4125 and are 0.945 high, so
  // they end at 0.5325, which is 0.03 short of a.
  const Rect list{-0.92f, 0.15f - a, 0.47f, 2 * a - 0.18f};
  const Rect detail{-0.41f, 0.15f - a, 1.38f, 2 * a - 0.18f};
  state.fader.apply(ui, t, [&](Ui& u) {
    u.fill_path(ui::rounded_rect_path(list, 0.005f), black(0.4f));
    scroll.set_size(list.w, list.h - 0.02f);
    u.with(ui::Mat3::translation(list.x, list.y + 0.02f), [&](Ui& v) {
      scroll.render(v, [&](Ui& c) {
        std::vector<ui::ResPackListEntry> entries;
        entries.reserve(items.size());
        // The entries point at the buttons inside items, so they are rebuilt on every frame and
        // must not outlive it: adding or erasing a row can move the buttons.
        for (ResPackItem& row : items) entries.push_back({&row.button, row.name});
        auto [w, h] = ui::render_respack_list(c, list.w, 0.02f, entries, selected, import_button, t);
        return Vec2{w, h};
      });
    });
  });
  state.fader.apply(ui, t, [&](Ui& u) {
    u.fill_path(ui::rounded_rect_path(detail, 0.005f), black(0.4f));
    render_detail(u, detail, t);
  });
  return {};
}

}  // namespace tarvo::page::respack

namespace tarvo::page::home {

// The lambda is not mutable, so its captured icons are const and each call hands create a copy;
// the maker can therefore be used more than once.
PageMaker respack_page_destination(icons::SharedIcons icons) {
  return [icons = std::move(icons)](SharedState&) -> support::Result<std::unique_ptr<Page>> {
    auto page = respack::ResPackPage::create(icons);
    if (!page) return std::unexpected(std::move(page).error());
    return std::unique_ptr<Page>(std::move(*page));
  };
}

}  // namespace tarvo::page::home
