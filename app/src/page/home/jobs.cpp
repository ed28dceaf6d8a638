// The home page's background jobs. Each owns its inputs and talks only to the service, the
// data record (under its lock) and the files it was given.

#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "service/client/client.h"
#include "service/client/model/bodies.h"
#include "service/client/model/object.h"
#include "service/client/model/read.h"
#include "service/client/session.h"
#include "service/data/data.h"
#include "app/page/home.h"
#include "service/version.h"
#include "chart/info.h"
#include "engine/atomic_file.h"
#include "engine/fs.h"
#include "log/log.h"
#include "support/json/read.h"
#include "support/record.h"
#include "support/url.h"

namespace tarvo::page::home {

namespace {

using support::Result;

constexpr std::string_view kTarget = "tarvo::page::home";

// The field is required, so an answer without it is a read error and does not count as "no new
// messages".
struct HasNewAnswer {
  bool has = false;
  static constexpr auto fields() {
    return support::record("HasNewAnswer", support::required("has", &HasNewAnswer::has));
  }
};

// The body of a refused font request. A body of another shape is quoted as plain text instead.
struct ErrorAnswer {
  std::string error;
  static constexpr auto fields() {
    return support::record("ErrorAnswer", support::required("error", &ErrorAnswer::error));
  }
};

// Guards g_download, which a dialog listener fills and take_update_jobs() empties.
std::mutex g_download_mutex;
// A single slot: a second download queued before the first is taken replaces it.
std::optional<PendingDownload> g_download;

}  // namespace

// Renews the session and then reads the account; the account is not requested when the renewal
// fails. The error is passed on unchanged, because update() searches it for an expired session and
// for the pending-deletion code.
asio::awaitable<MeResult> refresh_me(bool cancel_delete_request) {
  auto refreshed = co_await client::refresh_token(cancel_delete_request);
  if (!refreshed) co_return std::unexpected(std::move(refreshed).error());
  auto me = co_await client::get_me();
  co_return me;
}

// Asks whether messages arrived after `checked`. The time is taken by value because it must live
// in the coroutine, which runs after the caller has returned.
asio::awaitable<Result<bool>> check_new_messages(support::UtcTime checked) {
  auto builder = client::request(http::Method::Get, "/message/has_new");
  builder.query("checked", checked.to_text());
  auto response = co_await client::send(std::move(builder));
  if (!response) co_return std::unexpected(std::move(response).error());
  auto answer = client::read<HasNewAnswer>(response->body);
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return answer->has;
}

asio::awaitable<Result<void>> report_presence() {
  // Copies the status out in one statement, so the data record is not held while the coroutine
  // waits for the network.
  std::optional<std::string> status = data::get_data()->custom_status;
  // The view points into `status`, which stays alive in the coroutine's frame.
  auto body = client::presence_body(status ? std::optional<std::string_view>(*status) : std::nullopt);
  if (!body) co_return std::unexpected(std::move(body).error());
  auto builder = client::request(http::Method::Post, "/me/presence");
  builder.json_text(std::move(body).value());
  auto response = co_await client::send(std::move(builder));
  if (!response) co_return std::unexpected(std::move(response).error());
  co_return Result<void>{};
}

namespace {
// The path is taken by value: the two callers below pass literals, and the string made from them
// must outlast their return, since the request is sent later.
asio::awaitable<ChallengeList> fetch_list(std::string path) {
  auto builder = client::request(http::Method::Get, path);
  auto response = co_await client::send(std::move(builder));
  if (!response) co_return std::unexpected(std::move(response).error());
  co_return client::read_challenge_list(response->body);
}
}  // namespace

asio::awaitable<ChallengeList> fetch_challenges() { return fetch_list("/challenge/list"); }
asio::awaitable<ChallengeList> fetch_outgoing_challenges() { return fetch_list("/challenge/outgoing"); }

// Accepts or declines a challenge. An empty result means there is no room to join, either because
// it was declined or because the service named none; update() joins a room only when there is an
// id.
asio::awaitable<Result<std::optional<std::string>>> respond_challenge(std::int32_t id, bool accept) {
  auto builder = client::request(http::Method::Post, "/challenge/respond");
  builder.json_text(client::challenge_respond_body(id, accept));
  auto response = co_await client::send(std::move(builder));
  if (!response) co_return std::unexpected(std::move(response).error());
  if (!accept) {
    // For a refusal the content is of no interest, but the body must still be readable JSON.
    auto any = support::json::read_value(response->body);
    if (!any) co_return std::unexpected(std::move(any).error());
    co_return std::optional<std::string>{};
  }
  auto challenge = client::read<client::ChallengeInfo>(response->body);
  if (!challenge) co_return std::unexpected(std::move(challenge).error());
  // An empty id is turned into no value here, so callers need not test for it.
  if (challenge->room_id.empty()) co_return std::optional<std::string>{};
  co_return std::optional<std::string>(std::move(challenge->room_id));
}

// The flavor is owned by the coroutine, as the job outlives the call that starts it.
asio::awaitable<UpdateResult> check_update(std::string flavor) {
  auto builder = client::request(http::Method::Get, "/check-update");
  builder.query("version", CLIENT_VERSION).query("flavor", flavor);
  auto response = co_await client::send(std::move(builder));
  if (!response) co_return std::unexpected(std::move(response).error());
  co_return client::read_update_answer(response->body);
}

// Turns the font answer into one of three outcomes: no value when the installed font is current, a
// new font that has already been saved, or an error. It waits for nothing, as the status and body
// are passed in.
FontResult take_bold_font_answer(int status, std::vector<std::uint8_t> body, const std::string& path) {
  if (status == 304) {
    QUIL_INFO(kTarget, "bold font not modified");
    return std::optional<FontUpdate>{};
  }
  if (status >= 200 && status <= 299) {
    QUIL_INFO(kTarget, "downloading new bold font");
    // Parsed before it is written: bytes that are no font never replace the installed file.
    auto parsed = parse_font_with_cksum(std::move(body));
    if (!parsed) return std::unexpected(std::move(parsed).error());
    const std::filesystem::path target(path);
    // Refers to the bytes inside `parsed`, so the file must be written before they are moved into
    // the result below.
    const auto& bytes = *parsed->first;
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The atomic write leaves either the old file or the complete new one under that name. If it
    // fails, the new font is not reported, so memory and disk stay in step.
    auto written = engine::write_file_atomic(target.parent_path(), target.filename().string(), view);
    if (!written) return std::unexpected(std::move(written).error().context("failed to save font"));
    return std::optional<FontUpdate>(FontUpdate{std::move(parsed->first), std::move(parsed->second)});
  }
  const std::string text(body.begin(), body.end());
  // Prefers the service's own message: a 404 with {"error": "gone"} becomes "request failed (404):
  // gone".
  auto answer = support::json::read<ErrorAnswer>(text);
  if (answer) return support::failf("request failed ({:03}): {}", status, answer->error);
  return support::failf("request failed ({:03}): {}", status, text);
}

asio::awaitable<FontResult> fetch_bold_font(std::optional<std::string> cksum, std::string path) {
  auto builder = client::request(http::Method::Get, "/font-bold");
  // With no font installed there is no checksum to compare, and the parameter is left out.
  if (cksum) builder.query("cksum", *cksum);
  builder.query("new_bold_font", "true");
  auto response = co_await client::execute_with_refresh(std::move(builder));
  if (!response) co_return std::unexpected(std::move(response).error());
  std::vector<std::uint8_t> body(response->body.begin(), response->body.end());
  // The status goes along with the body because 304 is an ordinary outcome here and not a failure.
  co_return take_bold_font_answer(response->status, std::move(body), path);
}

asio::awaitable<Result<client::Character>> fetch_character(std::string locale) {
  auto builder = client::request(http::Method::Get, "/me/char");
  builder.query("locale", locale);
  auto response = co_await client::send(std::move(builder));
  if (!response) co_return std::unexpected(std::move(response).error());
  co_return client::read<client::Character>(response->body);
}

// A key is either "@" and an id, read from the built-in folder, or an https address. "@abc" loads
// "abc.png" from "char/"; other schemes and unreadable addresses end in the error at the bottom.
asio::awaitable<ImageResult> load_character_illustration(std::string key) {
  if (key.starts_with('@')) {
    // The id names a file of the built-in folder and nothing beside it.
    const std::string id = key.substr(1);
    // The joined path itself is not used: this is a check that the id stays inside the folder, and
    // it must come before the load.
    auto inside = engine::fs::join_inside("char", id + ".png");
    if (!inside) co_return std::unexpected(std::move(inside).error());
    engine::fs::AssetFileSystem assets("char/");
    std::string name = id + ".png";
    auto bytes = co_await assets.load_file(std::move(name));
    if (!bytes) co_return std::unexpected(std::move(bytes).error());
    co_return framework::Image::from_file_with_format(*bytes, std::nullopt);
  }
  auto url = support::parse_url(key);
  if (url && url->scheme == "https") {
    const client::RemoteFile file{key};
    auto image = co_await file.load_image();
    co_return image;
  }
  co_return support::failf("unknown character illustration: {}", key);
}

// A job that succeeds with no picture. update_board() uses it when there is no chart to switch to,
// so that this case also restarts the waiting time and keeps the present picture.
asio::awaitable<BoardResult> no_board_picture() { co_return std::optional<framework::Image>{}; }

// Opens a chart's folder, reads its info to learn the illustration's name, then loads and decodes
// that file. The first step that fails ends the job with its error.
asio::awaitable<BoardResult> load_board_illustration(std::string folder) {
  auto dir = engine::fs::DirFileSystem::open(folder);
  if (!dir) co_return std::unexpected(std::move(dir).error());
  auto info = co_await chart::load_info(*dir);
  if (!info) co_return std::unexpected(std::move(info).error());
  std::string name = info->illustration;
  auto bytes = co_await dir->load_file(std::move(name));
  if (!bytes) co_return std::unexpected(std::move(bytes).error());
  auto image = framework::Image::from_file_with_format(*bytes, std::nullopt);
  if (!image) co_return std::unexpected(std::move(image).error());
  co_return std::optional<framework::Image>(std::move(image).value());
}

// Starts the jobs that HomePage takes over in its constructor. The account job stays empty unless
// it is asked for, and update() skips an empty job.
StartupJobs start_startup_jobs(std::string flavor, bool refresh_account, const DataRoot& root) {
  StartupJobs jobs;
  if (refresh_account) jobs.me.emplace(refresh_me(false));
  jobs.update.emplace(check_update(std::move(flavor)));
  auto path = root.bold_font_path();
  if (path) {
    jobs.font.emplace(fetch_bold_font(bold_font_cksum(), std::move(path).value()));
  } else {
    // Having no place to store the font costs only the font job; the others still run.
    QUIL_WARN(kTarget, "no folder for the bold font: {}", path.error().one_line());
  }
  return jobs;
}

std::optional<PendingDownload> take_pending_download() {
  std::lock_guard lock(g_download_mutex);
  // Reading and emptying happen under one lock, so a queued download is handed out once.
  return std::exchange(g_download, std::nullopt);
}

// Queues a download for the next take_pending_download(), replacing one not yet taken.
void set_pending_download(PendingDownload download) {
  std::lock_guard lock(g_download_mutex);
  g_download = std::move(download);
}

}  // namespace tarvo::page::home
