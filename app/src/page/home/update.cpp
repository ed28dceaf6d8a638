// The home page's per-frame update: the periodic requests of a logged-in player, every
// background job's result, the dialogs they lead to, the update check and download, the
// bold font, the character and the picture behind the Play card.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "service/client/session.h"
#include "app/common.h"
#include "service/data/data.h"
#include "app/page/home.h"
#include "service/paths.h"
#include "engine/fs.h"
#include "l10n/global.h"
#include "l10n/langs.h"
#include "log/log.h"
#include "page/home/internal.h"
#include "ui/dialog.h"
#include "ui/message.h"
#include "support/url.h"

namespace tarvo::page::home {

namespace {

// These three are in seconds of state.t. Presence and challenges count from the start of a
// request, the board from the end of its last job.
constexpr float kPresenceEvery = 30.0f;
constexpr float kChallengeEvery = 15.0f;
constexpr float kBoardEvery = 4.0f;
// How many skipped chart folders the start-up notice names before it ends the list with an
// ellipsis.
constexpr std::size_t kNamedFolders = 5;

// Records an id and tells whether it is new. Polls return the same challenges again and again, and
// this keeps a dialog from reopening for one already shown.
bool remember(std::vector<std::int32_t>& shown, std::int32_t id) {
  if (std::find(shown.begin(), shown.end(), id) != shown.end()) return false;
  shown.push_back(id);
  return true;
}

// Writes the usual SemVer form, such as 1.4.0-beta.2+77, leaving out the parts that are empty.
std::string version_text(const support::SemVer& v) {
  std::string out = fmt::format("{}.{}.{}", v.major, v.minor, v.patch);
  if (!v.pre.empty()) out += "-" + v.pre;
  if (!v.build.empty()) out += "+" + v.build;
  return out;
}

std::string startup_notes_text(const data::StartupNotes& notes) {
  std::vector<std::string> lines;
  if (notes.moved_aside)
    lines.push_back(tr("data-moved-aside", l10n::L10nArgs().set("name", *notes.moved_aside)));
  if (!notes.skipped_charts.empty()) {
    std::string folders;
    // With seven skipped charts, five are named, ", …" follows and the count says 7.
    for (std::size_t i = 0; i < notes.skipped_charts.size() && i < kNamedFolders; ++i) {
      if (i) folders += ", ";
      folders += notes.skipped_charts[i];
    }
    if (notes.skipped_charts.size() > kNamedFolders) folders += ", …";
    lines.push_back(tr("charts-skipped",
                       l10n::L10nArgs().set("count", notes.skipped_charts.size()).set("folders", folders)));
  }
  if (!notes.unreadable_collections.empty())
    lines.push_back(
        tr("collections-unreadable", l10n::L10nArgs().set("count", notes.unreadable_collections.size())));
  std::string out;
  for (const auto& line : lines) {
    // The break goes before a line and not after it, so the text does not end in an empty line.
    if (!out.empty()) out += "\n";
    out += line;
  }
  return out;
}

}  // namespace

void HomePage::show_startup_notes() {
  if (startup_notes.empty()) return;
  ui::Dialog::plain(tr("startup-notes-title"), startup_notes_text(startup_notes)).show();
  // The text has been built by now, so the notes can be emptied; that is what makes the notice
  // appear once.
  startup_notes = {};
  // Keeps the update offer back until this dialog is closed, see take_update_jobs().
  notice_open = true;
}

// Asks about a challenge. The listener does not act itself: it leaves its answer in shared state,
// and the next update() starts the respond job.
void HomePage::show_incoming_dialog(const client::ChallengeInfo& c) {
  // The listener runs after this function has returned, when `c` may be gone, so it gets copies of
  // the pointers, the id and the room, and it does not use `this`.
  auto pick = challenge_pick;
  auto answer = challenge_answer;
  const std::int32_t id = c.id;
  const std::string room = c.room_id;
  ui::Dialog::plain("1v1 Challenge", fmt::format("{} challenged you to a duel!", c.from_name))
      .with_buttons({common_tr("cancel"), "Accept", "Decline"})
      .with_listener([pick, answer, id, room](ui::Dialog&, std::int32_t index) {
        // Index 1 is Accept and 2 is Decline. Cancel stores nothing to respond to, and update()
        // ignores its 0.
        if (index == 1 || index == 2) {
          std::lock_guard lock(pick->mutex);
          // Stored before the answer is published, because update() looks at the answer first and
          // then expects the pick to be there.
          pick->pick = std::pair(id, room);
        }
        answer->store(index);
        return false;
      })
      .show();
}

// Tells the player that a duel was accepted and offers to open its room. The listener shares
// rooms_, so it uses whichever host is set at the time of the press.
void HomePage::show_accepted_dialog(const client::ChallengeInfo& c) {
  auto rooms = rooms_;
  const std::string room = c.room_id;
  ui::Dialog::plain("1v1 Challenge", fmt::format("{} accepted your duel!", c.to_name))
      .with_buttons({common_tr("cancel"), "Open Room"})
      .with_listener([rooms, room](ui::Dialog&, std::int32_t index) {
        // Without the multiplayer panel the room id is dropped.
        if (index == 1 && rooms->host) rooms->host->create_challenge_room(room);
        return false;
      })
      .show();
}

// Asks what to do about an account waiting for deletion. The answer is 0 for none yet, 1 for
// confirm and 2 for cancel, and update() acts on it.
void HomePage::show_pending_delete_dialog() {
  // Drops an answer left from an earlier dialog, which would otherwise be taken as the reply to
  // this one.
  delete_answer->store(0);
  auto answer = delete_answer;
  ui::Dialog::plain(login_tr("pending-delete-title"), login_tr("pending-delete-message"))
      .with_buttons({common_tr("cancel"), common_tr("confirm")})
      .with_listener([answer](ui::Dialog&, std::int32_t index) {
        // Index -1 is none of the buttons, so no answer is stored and update() does nothing.
        if (index == -1) return true;
        answer->store(index == 1 ? 1 : 2);
        return false;
      })
      .show();
}

void HomePage::show_update_dialog(const client::Version& version) {
  const std::string title = tr("update", l10n::L10nArgs().set("version", version_text(version.version)));
  const std::string message = tr(
      "update-desc", l10n::L10nArgs().set("date", version.date.to_text()).set("desc", version.description));
  // Copied as a bare pointer, so the opener must outlive the dialog.
  platform::DesktopOpener* opener = env_.opener;
  ui::Dialog::plain(title, message)
      .with_buttons({common_tr("cancel"), tr("update-ignore"), tr("update-go")})
      .with_listener([version, opener](ui::Dialog&, std::int32_t index) {
        if (index == 1) {
          // The guard ends with this statement, before save_data() runs on the next line.
          data::get_data_mut()->ignored_version = version.version;
          (void)data::save_data();
        } else if (index == 2) {
          if (data::get_data()->config.auto_update) {
            // Queued rather than started, as the listener has no access to the page;
            // take_update_jobs() picks it up.
            set_pending_download({version.url, version.sha256});
          } else {
            // Only web addresses go to the default handler.
            auto url = support::parse_url(version.url);
            if (url && (url->scheme == "http" || url->scheme == "https")) (void)opener->open(version.url);
          }
        }
        return false;
      })
      .show();
}

void HomePage::take_update_jobs() {
  // 1. A download queued by the dialog starts.
  if (!download_task) {
    // The slot is looked at only while no download is running, so one queued meanwhile waits its
    // turn.
    if (auto queued = take_pending_download())
      // Staged beside the executable the installer replaces.
      download_task.emplace(
          updater::download_update(std::move(queued->url), std::move(queued->sha256), env_.installer.exe));
  }
  // 2. A finished download hands over to the installer.
  if (download_task) {
    // take() gives nothing until the job has ended; the job is then dropped so that its result is
    // handled once.
    if (auto result = download_task->take()) {
      download_task.reset();
      if (!*result) {
        show_error(std::move(*result).error().context(tr("update-download-failed")));
      } else {
        auto launched = updater::launch_update_installer(**result, env_.installer);
        if (!launched) show_error(std::move(launched).error().context(tr("update-install-failed")));
      }
    }
  }
  // 3. The check's answer.
  if (update_task) {
    if (auto result = update_task->take()) {
      update_task.reset();
      if (!*result) {
        QUIL_WARN(kTarget, "fail to check update {}", result->error().display());
      } else if (**result) {
        // The offer is held instead of shown at once, since the start-up notice may still be open.
        held_update = std::move(**result);
      }
    }
  }
  // The offer waits until the start-up notice has been shown and closed.
  if (notice_open && !ui::dialog_shown()) notice_open = false;
  if (held_update && startup_notes.empty() && !notice_open) {
    client::Version offered = std::move(*held_update);
    held_update.reset();
    std::optional<support::SemVer> ignored = data::get_data()->ignored_version;
    // A version the player ignored stays silent, but a newer one is offered: with 1.4.0 ignored,
    // 1.4.0 is skipped and 1.5.0 is shown.
    if (!ignored || *ignored < offered.version) show_update_dialog(offered);
  }
}

// Starts loading the illustration of the present character, and does nothing when its key is
// unchanged.
void HomePage::refresh_character_illustration() {
  // A bare "@" stands for the character's own built-in picture: id "abc" gives "@abc", which
  // load_character_illustration() reads from its folder.
  std::string key = character.illust == "@" ? "@" + character.id : character.illust;
  if (illu_key == key) return;
  // Remembered before the load ends, so a picture that fails is not requested again until the key
  // changes.
  illu_key = key;
  // Hides the old picture at once; the fade to 1 begins when the new one arrives.
  illu_fade.from = illu_fade.to = 0;
  illu_task.emplace(load_character_illustration(std::move(key)));
}

// Fetches the character when the logged-in user changes. -1 stands for nobody, so logging out
// counts as a change too.
void HomePage::update_character(float) {
  std::int32_t uid = -1;
  bool may_fetch = false;
  std::string locale;
  {
    auto data = data::get_data();
    if (data->me) uid = data->me->id;
    may_fetch = data->me && !data->config.offline_mode && data->tokens;
    if (data->language) locale = *data->language;
  }
  if (char_user == uid) return;
  // With no language chosen, the first one in the current order of preference is sent.
  if (locale.empty()) locale = std::string(l10n::LANGS[l10n::L10nGlobal::get().order().front()]);
  // Set before it is known whether a fetch is possible, which makes it one attempt per change of
  // user and not one per frame.
  char_user = uid;
  if (!may_fetch) {
    // Drops a fetch begun for the previous user, so its answer cannot be applied to this state.
    char_task.reset();
    return;
  }
  char_task.emplace(fetch_character(std::move(locale)));
}

// Applies a finished illustration and a finished character. A new character may start another
// illustration job, whose result is taken in a later frame.
void HomePage::take_character_jobs(float t) {
  if (illu_task) {
    if (auto result = illu_task->take()) {
      illu_task.reset();
      if (!*result) {
        QUIL_WARN(kTarget, {tarvo_log::field("err", result->error().display())}, "fail to load char illu");
      } else {
        illu_fade.set(1, t);
        auto texture = engine::SharedTexture::from_image(**result);
        texture.with_mipmap();
        illu_texture = std::move(texture);
      }
    }
  }
  if (char_task) {
    if (auto result = char_task->take()) {
      char_task.reset();
      if (!*result) {
        QUIL_WARN(kTarget, {tarvo_log::field("err", result->error().display())}, "fail to load char");
      } else {
        client::Character loaded = std::move(**result);
        QUIL_INFO(kTarget, {tarvo_log::field("char", fmt::format("{} ({})", loaded.id, loaded.name))},
                  "char loaded");
        character = loaded;
        data::get_data_mut()->character = std::move(loaded);
        (void)data::save_data();
        // The fitted size belonged to the old name; zero makes render_character() measure again.
        char_name_size = 0;
        // Must come after `character` has been replaced, because the key is computed from it.
        refresh_character_illustration();
      }
    }
  }
}

// Changes the picture behind the Play card: once kBoardEvery has passed and no job is running, it
// picks a chart other than the present one and loads its illustration, then hands the result to
// render_play_card().
support::Result<void> HomePage::update_board(float t) {
  if (!board_task && t - board_time > kBoardEvery) {
    std::vector<std::string> paths;
    // Copies the paths, so that choosing and file access work on a list of their own.
    for (const auto& chart : data::get_data()->charts) paths.push_back(chart.local_path);
    const std::size_t n = paths.size();
    std::optional<std::size_t> chosen;
    if (!board_chart) {
      if (n > 0) chosen = std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
    } else {
      const auto found = std::find(paths.begin(), paths.end(), *board_chart);
      // Nothing is chosen when there are no charts or when the one shown is the only one; the
      // empty job below then keeps the picture.
      if (n == 0 || (found != paths.end() && n == 1)) {
      } else if (found != paths.end()) {
        const auto k = static_cast<std::size_t>(found - paths.begin());
        // Draws from one fewer than n and steps over the present index k, so the rest are equally
        // likely. With n = 4 and k = 1, u is 0, 1 or 2 and the choice 0, 2 or 3.
        const std::size_t u = std::uniform_int_distribution<std::size_t>(0, n - 2)(rng_);
        chosen = u < k ? u : u + 1;
      } else {
        chosen = std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
      }
    }
    if (!chosen) {
      board_task.emplace(no_board_picture());
    } else {
      auto charts = env_.root->charts_dir();
      if (!charts) return std::unexpected(std::move(charts).error());
      // The path comes from data.json: it is joined inside the charts folder, and a folder
      // that is gone or refused is a job that yielded nothing, so the rest of the update
      // still runs this frame.
      auto folder = engine::fs::join_inside(*charts, paths[*chosen]);
      // Recorded even if the folder turns out to be unusable, so the next round chooses a
      // different chart where there is one.
      board_chart = paths[*chosen];
      if (!folder || !std::filesystem::is_directory(*folder)) {
        support::Error error = folder ? support::Error("not dir") : std::move(folder).error();
        QUIL_WARN(kTarget, {tarvo_log::field("err", error.display())},
                  "failed to load illustration for board");
        // Waits the full interval again; without this the next frame would retry and log the
        // warning once more.
        board_time = t;
        return {};
      }
      board_task.emplace(load_board_illustration(folder->string()));
    }
  }
  if (board_task) {
    if (auto result = board_task->take()) {
      board_task.reset();
      if (!*result) {
        QUIL_WARN(kTarget, {tarvo_log::field("err", result->error().display())},
                  "failed to load illustration for board");
      } else if (**result) {
        // The old texture must be moved aside before the new one takes its place, as the wipe
        // shows both.
        board_prev = std::move(board_texture);
        board_texture = engine::SharedTexture::from_image(***result);
        // A random bit picks the direction of the wipe.
        board_flag = (rng_() >> 31) != 0;
      }
      // Set after a failure too. It restarts both the waiting time and the 1.2 s change in
      // render_play_card().
      board_time = t;
    }
  }
  return {};
}

// Runs once per frame: it starts jobs that are due, takes the results of finished ones and shows
// the dialogs they call for. An error returned from a step skips the remaining steps of that
// frame.
support::Result<void> HomePage::update(SharedState& state) {
  const float t = state.t;
  const bool me = data::get_data()->me.has_value();

  // 1. Periodic requests while logged in.
  if (me) {
    if (!presence_task && t - presence_time > kPresenceEvery) {
      // Set when the request starts, so a failed report is repeated after the interval and not at
      // once.
      presence_time = t;
      presence_task.emplace(report_presence());
    }
    // Both lists are asked for together, and not again until both earlier answers have been taken.
    if (!challenges_task && !outgoing_task && t - challenge_poll_time > kChallengeEvery) {
      challenge_poll_time = t;
      challenges_task.emplace(fetch_challenges());
      outgoing_task.emplace(fetch_outgoing_challenges());
    }
  }
  // 2. Presence: the answer is of no interest.
  if (presence_task && presence_task->take()) presence_task.reset();
  // 3. Incoming challenges: the first one, once.
  if (challenges_task) {
    if (auto result = challenges_task->take()) {
      challenges_task.reset();
      // The order matters: front() needs a list that is not empty, and remember() must record just
      // the id whose dialog opens here.
      if (*result && !(*result)->empty() && remember(shown_challenges, (*result)->front().id))
        show_incoming_dialog((*result)->front());
    }
  }
  // 4. Accepted outgoing challenges: the first not shown yet.
  if (outgoing_task) {
    if (auto result = outgoing_task->take()) {
      outgoing_task.reset();
      if (*result) {
        for (const auto& c : **result) {
          // The status is tested first, so a challenge still waiting is not remembered and gets
          // its dialog once it is accepted.
          if (c.status == "accepted" && remember(shown_accepted, c.id)) {
            show_accepted_dialog(c);
            // One dialog per answer. The others have not been remembered and come up with later
            // polls.
            break;
          }
        }
      }
    }
  }
  // 5. The incoming-challenge dialog's answer.
  const std::int32_t answer = challenge_answer->exchange(0);
  // The exchange above has already cleared the answer, so a press is handled once. 0 and -1 ask
  // for nothing.
  if (answer == 1 || answer == 2) {
    std::optional<std::pair<std::int32_t, std::string>> pick;
    {
      std::lock_guard lock(challenge_pick->mutex);
      // Emptied under the lock, so the same challenge cannot be answered twice.
      pick = std::exchange(challenge_pick->pick, std::nullopt);
    }
    if (pick) respond_task.emplace(respond_challenge(pick->first, answer == 1));
  }
  // 6. The respond job.
  if (respond_task) {
    if (auto result = respond_task->take()) {
      respond_task.reset();
      if (!*result) {
        show_error(result->error());
      } else if (**result && rooms_->host) {
        // Reached only with a room id, that is, after accepting a challenge for which the service
        // named a room.
        rooms_->host->join_challenge_room(state.rt, ***result);
      }
    }
  }
  // 7. The login dialog.
  auto login_step = login->update(t);
  if (!login_step) return login_step;
  // 8. An action held back by the terms gate. The acceptance is taken only while one is
  // held back, so that another reader of it keeps its signal.
  if (pending_action && env_.terms->resume->exchange(false)) {
    // Copied before the reset, which must come first so that the action runs once even if opening
    // fails.
    const HeldBack action = *pending_action;
    pending_action.reset();
    if (action == HeldBack::Events) {
      // The login is tested here because the tap was stopped at the terms gate, before its own
      // login test.
      if (data::get_data()->me) {
        auto opened = open(destinations_.events, state);
        if (!opened) return opened;
      } else {
        login->open(t);
      }
    } else {
      auto opened = open(destinations_.messages, state);
      if (!opened) return opened;
    }
  }
  // 9.
  intro_scroll.update(state.rt);
  // 10.
  update_character(t);
  // 11. The account refresh.
  if (me_task) {
    if (auto result = me_task->take()) {
      me_task.reset();
      if (*result) {
        // The new account is written in one statement and then saved; a failed save here ends the
        // update with its error.
        data::get_data_mut()->me = std::move(**result);
        auto saved = data::save_data();
        if (!saved) return saved;
      } else {
        support::Error error = std::move(*result).error();
        bool logged_out = false;
        // Logs out only if the expired session is still the current one. The job may have begun
        // before a new login, and its late failure must not end that.
        if (const auto* expired = support::find_layer<client::SessionExpired>(error);
            expired && client::AuthSession::is_current(expired->session)) {
          client::logout();
          apply_language();
          logged_out = true;
        }
        // Points into `error`, so it has to be used before the error is moved into the message
        // below.
        const auto* code = support::find_layer<client::ApiErrorCode>(error);
        if (code && code->code == "PENDING_DELETE_REQUEST") {
          show_pending_delete_dialog();
        } else {
          std::string message = tr("failed-to-update");
          if (logged_out) message += "\n" + tr("note-try-login-again");
          show_error(std::move(error).context(std::move(message)));
        }
      }
    }
  }
  // 12. The pending-deletion answer. Confirming refreshes with the deletion cancelled:
  // the same refresh would meet the same answer again.
  const std::uint8_t deletion = delete_answer->exchange(0);
  // Confirming needs tokens to refresh with. If they are gone by now, a waiting account job is
  // dropped instead.
  if (deletion == 1) {
    if (data::get_data()->tokens)
      me_task.emplace(refresh_me(true));
    else
      me_task.reset();
  } else if (deletion == 2) {
    // Without confirmation the deletion stays requested, and the player is logged out.
    client::logout();
    apply_language();
  }
  // 13.
  auto board = update_board(t);
  if (!board) return board;
  // 14. New messages.
  if (has_new_task) {
    if (auto result = has_new_task->take()) {
      has_new_task.reset();
      if (*result)
        has_new = **result;
      else
        QUIL_WARN(kTarget, "fail to load has new {}", result->error().display());
    }
  }
  // The start-up notice, once, when no other dialog is up.
  if (!startup_notes.empty() && !ui::dialog_shown()) show_startup_notes();
  // 15.
  take_update_jobs();
  // 16. The bold font.
  if (font_task) {
    if (auto result = font_task->take()) {
      font_task.reset();
      if (!*result) {
        QUIL_WARN(kTarget, "fail to check bold font update {}", result->error().display());
      } else if (**result) {
        // Three layers are opened: the finished job, its success and the new font. An empty font
        // means the installed one is current.
        FontUpdate font = std::move(***result);
        QUIL_INFO(kTarget, {tarvo_log::field("cksum", font.cksum)}, "new bold font");
        // The checksum is recorded only after the font is in use. If installing fails, the old
        // checksum stays and a later start asks for the font again.
        auto installed = set_bold_font(font.font);
        if (!installed)
          QUIL_WARN(kTarget, "fail to check bold font update {}", installed.error().display());
        else
          set_bold_font_cksum(std::move(font.cksum));
      }
    }
  }
  // 17.
  take_character_jobs(t);
  // 18. A terms check that ended since the last frame asks the gate again, so that the
  // terms dialog opens without another tap; asking again never starts another check.
  const std::uint64_t generation = env_.terms->fetch_done->load();
  // The count is marked as seen only when the gate says it is settled; otherwise the question is
  // put again next frame.
  if (generation != terms_seen && scene::recheck_terms(true, *env_.terms)) terms_seen = generation;
  // A check that failed after an action was held back for it has shown its error, and
  // nothing would ever let the action go on.
  if (pending_action && env_.terms->failures != held_failures) pending_action.reset();
  return {};
}

}  // namespace tarvo::page::home
