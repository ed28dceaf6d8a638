// Two game instances on one machine play a room round together: the room server on
// loopback, one loopback service for both, and the probe program run twice, each with its
// own data root, signed-in user, token and room server address.
#include <gtest/gtest.h>
#include "app/testing/base64.h"
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "service/testing/chart_record.h"
#include "service/testing/fake_service.h"
#include "service/testing/run.h"
#include "mp-client/client.h"
#include "engine/testing/zip_writer.h"
#include "mp-common/testing/room_server.h"
#include "platform/spawn.h"
#include "support/runtime.h"
#include "support/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace tt = tarvo::testing;
namespace mpc = tarvo_mp_client;
using tarvo_mp_common::testing::RoomServer;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

using tarvo::testing::unbase64;

// The string value of `key` in a compact JSON object (no escapes in the values read here).
std::optional<std::string> json_string(const std::string& json, const std::string& key) {
  const std::string k = "\"" + key + "\":\"";
  const auto at = json.find(k);
  if (at == std::string::npos) return std::nullopt;
  const auto from = at + k.size();
  const auto to = json.find('"', from);
  if (to == std::string::npos) return std::nullopt;
  return json.substr(from, to - from);
}
// The number or literal of `key` in a compact JSON object.
std::optional<std::string> json_plain(const std::string& json, const std::string& key) {
  const std::string k = "\"" + key + "\":";
  const auto at = json.find(k);
  if (at == std::string::npos) return std::nullopt;
  const auto from = at + k.size();
  const auto to = json.find_first_of(",}", from);
  return json.substr(from, to - from);
}

// The "key value" lines of a probe's report.
struct Report {
  std::multimap<std::string, std::string> values;
  std::string text;
  static Report read(const fs::path& p) {
    Report r;
    r.text = read_file(p);
    std::istringstream in(r.text);
    for (std::string line; std::getline(in, line);) {
      const auto space = line.find(' ');
      if (space == std::string::npos) continue;
      r.values.emplace(line.substr(0, space), line.substr(space + 1));
    }
    return r;
  }
  std::string get(const std::string& key) const {
    const auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
  }
  bool has(const std::string& key) const { return values.contains(key); }
  std::vector<std::string> all(const std::string& key) const {
    std::vector<std::string> out;
    for (auto [it, end] = values.equal_range(key); it != end; ++it) out.push_back(it->second);
    return out;
  }
};

struct Instance {
  Instance(std::string t, int id, std::string name, std::string r)
      : token(std::move(t)), user_id(id), user_name(std::move(name)), role(std::move(r)) {}
  // A probe left running by a failed check is ended, not left to its own time limits.
  ~Instance() {
    if (!child) return;
    ::kill(child->pid(), SIGKILL);
    (void)child->wait();
  }
  std::string token;
  int user_id;
  std::string user_name;
  std::string role;
  support::testing::TempDir root;
  fs::path report() const { return root.path() / "report.txt"; }
  std::optional<platform::Child> child;
};

class MpRooms : public ::testing::Test {
 protected:
  // The built-in "welcome" song's easy chart of the built assets, as a chart folder.
  static std::vector<engine::testing::ZipEntry> welcome_files() {
    const fs::path song = fs::path(TARVO_ASSETS_DIR) / "res" / "song" / "welcome";
    return {{"info.yml",
             "id: 42\nname: Welcome\nlevel: Lv.2\ncharter: Tarvo Team\nchart: ez\nmusic: music\n"
             "illustration: cover\n"},
            {"ez", read_file(song / "ez")},
            {"music", read_file(song / "music")},
            {"cover", read_file(song / "cover")}};
  }

  void start(Instance& in) {
    const std::vector<std::string> argv{MP_ROOM_PROBE,
                                        in.report().string(),
                                        in.role,
                                        in.root.path().string(),
                                        api.origin(),
                                        in.token,
                                        std::to_string(in.user_id),
                                        in.user_name,
                                        address(),
                                        "3"};
    auto started = platform::spawn(argv);
    ASSERT_TRUE(started) << started.error().one_line();
    in.child.emplace(std::move(*started));
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(rooms.port()); }

  // Waits until the report holds `key`, the child ended or the deadline passed.
  bool reported(const Instance& in, const std::string& key) {
    while (std::chrono::steady_clock::now() < deadline) {
      const Report r = Report::read(in.report());
      if (r.has(key)) return true;
      if (r.has("exit")) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  int finish(Instance& in) {
    if (!in.child) return -2;
    if (!reported(in, "exit")) ::kill(in.child->pid(), SIGKILL);
    auto code = in.child->wait();
    in.child.reset();
    return code ? *code : -3;
  }

  // The service's requests, for failure messages.
  std::string requests_seen() const {
    std::string out;
    for (const auto& r : api.requests())
      out += fmt::format("{} {} {} {}\n", r.method, r.path, r.header("authorization").value_or("-"),
                         r.body.substr(0, 120));
    return out;
  }

  support::Runtime runtime;
  tt::FakeService api;
  RoomServer rooms{runtime};
  // Ends only a round that hangs: a round takes about two seconds, and the waits below end
  // on what the probes report, not on time.
  std::chrono::steady_clock::time_point deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(110);
};

TEST_F(MpRooms, TwoInstancesPlayARoundAndSeeEachOthersResults) {
  Instance a{"tok-a", 11, "ana", "host"};
  Instance b{"tok-b", 12, "ben", "guest"};
  const std::string zip = engine::testing::write_zip(welcome_files());

  // Who asks, by the bearer token of the request.
  const auto token_of = [](const tt::RecordedRequest& r) {
    const auto auth = r.header("authorization").value_or("");
    return auth.starts_with("Bearer ") ? auth.substr(7) : std::string("none");
  };
  std::mutex mutex;
  std::map<std::string, int> file_requests;
  std::map<std::int32_t, RoomServer::PlayedRecord> uploads;
  std::vector<std::string> upload_problems;

  api.route("GET", "/tarvo-api/me", [&](const tt::RecordedRequest& r) {
    const Instance& who = token_of(r) == a.token ? a : b;
    return tt::FakeAnswer(200, fmt::format(R"({{"id":{},"name":"{}"}})", who.user_id, who.user_name),
                          "application/json", {{"Connection", "close"}});
  });
  // The record points each asker at a file of its own, so that each one's downloads count
  // apart.
  api.route("GET", "/tarvo-api/chart/42", [&](const tt::RecordedRequest& r) {
    std::string record = tt::chart_record_json(42, "Welcome", api.origin() + "/img/i.png");
    const std::string from = R"("file":"https://s/c.zip")";
    record.replace(record.find(from), from.size(),
                   R"("file":")" + api.origin() + "/files/" + token_of(r) + R"(/c42.zip")");
    return tt::FakeAnswer(200, record, "application/json", {{"Connection", "close"}});
  });
  for (const std::string who : {"tok-a", "tok-b", "none"})
    api.route("GET", "/files/" + who + "/c42.zip", [&, who](const tt::RecordedRequest&) {
      std::lock_guard lock(mutex);
      ++file_requests[who];
      return tt::FakeAnswer(200, zip, "application/zip", {{"Connection", "close"}});
    });
  // Uploads: 1001 for the host's play, 1002 for the guest's; the play's score and accuracy
  // are kept from the uploaded record for the room server's Played reports.
  api.route("POST", "/tarvo-api/play/upload", [&](const tt::RecordedRequest& r) {
    const std::int32_t id = token_of(r) == "tok-a" ? 1001 : 1002;
    const std::string payload = unbase64(json_string(r.body, "token").value_or(""));
    const auto score = json_plain(payload, "score");
    const auto accuracy = json_plain(payload, "accuracy");
    const auto full_combo = json_plain(payload, "fullCombo");
    std::lock_guard lock(mutex);
    if (!score || !accuracy || !full_combo) {
      upload_problems.push_back(r.body);
      return tt::FakeAnswer(400, "{}", "application/json", {{"Connection", "close"}});
    }
    uploads[id] = {std::stoi(*score), std::stof(*accuracy), *full_combo == "true"};
    return tt::FakeAnswer(
        200, fmt::format(R"({{"id":{},"expDelta":0,"newBest":true,"improvement":0,"newRks":0}})", id),
        "application/json", {{"Connection", "close"}});
  });
  std::map<std::int32_t, int> lookups;
  rooms.set_record_lookup([&](std::int32_t id) -> std::optional<RoomServer::PlayedRecord> {
    std::lock_guard lock(mutex);
    ++lookups[id];
    const auto it = uploads.find(id);
    if (it == uploads.end()) return std::nullopt;
    return it->second;
  });

  // The host holds the chart current; the guest has none.
  const fs::path held = a.root.path() / "data" / "charts" / "download" / "42";
  fs::create_directories(held);
  for (const auto& entry : welcome_files()) std::ofstream(held / entry.name, std::ios::binary) << entry.data;

  start(a);
  ASSERT_TRUE(reported(a, "created")) << Report::read(a.report()).text;
  start(b);
  // An onlooker joins after both players, so the room's play goes live and each player's
  // touches and judgements are relayed to the room. It readies with the others and, once
  // both players reported and counted the other's judgements, gives up its own turn, so
  // that the round can end.
  ASSERT_TRUE(reported(b, "joined")) << Report::read(b.report()).text;
  auto made = tt::run_on(runtime, mpc::MpClient::connect(address()));
  ASSERT_TRUE(made) << made.error().one_line();
  std::shared_ptr<mpc::MpClient> onlooker = *made;
  ASSERT_TRUE(tt::run_on(runtime, onlooker->authenticate("tok-m")));
  ASSERT_TRUE(tt::run_on(runtime, onlooker->join_room(*tarvo_mp_common::RoomId::try_from("room1"), true)));
  const auto onlooker_sees = [&](auto pred) {
    while (std::chrono::steady_clock::now() < deadline) {
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  };
  ASSERT_TRUE(onlooker_sees([&] {
    const auto state = onlooker->blocking_room_state();
    return state && std::holds_alternative<tarvo_mp_common::RoomState::WaitingForReady>(state->value);
  }));
  ASSERT_TRUE(tt::run_on(runtime, onlooker->ready()));
  int played = 0;
  ASSERT_TRUE(onlooker_sees([&] {
    for (const auto& m : onlooker->blocking_take_messages())
      played += std::holds_alternative<tarvo_mp_common::Message::Played>(m.value) ||
                std::holds_alternative<tarvo_mp_common::Message::Abort>(m.value);
    return played >= 2;
  }));
  // Both players have counted what reached them of the other while the room still plays.
  ASSERT_TRUE(reported(a, "seen_judges")) << Report::read(a.report()).text;
  ASSERT_TRUE(reported(b, "seen_judges")) << Report::read(b.report()).text;
  ASSERT_TRUE(tt::run_on(runtime, onlooker->abort()));
  const int a_exit = finish(a);
  const int b_exit = finish(b);
  const Report ra = Report::read(a.report());
  const Report rb = Report::read(b.report());
  ASSERT_EQ(a_exit, 0) << ra.text;
  ASSERT_EQ(b_exit, 0) << rb.text;
  EXPECT_TRUE(upload_problems.empty()) << upload_problems.front();

  // Each room play reported the id its upload got, with the score and accuracy that
  // player's results showed; both logs hold both lines and the round's start and end.
  const auto played_line = [](const Report& r) {
    const auto me = r.get("me");
    const std::string name = me.substr(me.find(' ') + 1);
    return fmt::format("`{}` finished playing: {:07} ({}%){}", name, std::stoi(r.get("score")),
                       r.get("accuracy"), r.get("full_combo") == "1" ? ", full combo." : ".");
  };
  {
    std::lock_guard lock(mutex);
    ASSERT_TRUE(uploads.contains(1001) && uploads.contains(1002)) << ra.text << "\n"
                                                                  << rb.text << requests_seen();
    EXPECT_EQ(uploads.at(1001).score, std::stoi(ra.get("score")));
    EXPECT_EQ(uploads.at(1002).score, std::stoi(rb.get("score")));
    // Each player reported its own upload's id, once.
    EXPECT_EQ(lookups, (std::map<std::int32_t, int>{{1001, 1}, {1002, 1}}));
  }
  EXPECT_GT(std::stoi(ra.get("score")), 0);
  EXPECT_GT(std::stoi(rb.get("score")), 0);
  for (const Report* r : {&ra, &rb}) {
    const auto chat = r->all("chat");
    for (const std::string& want :
         {played_line(ra), played_line(rb), std::string("Game started."), std::string("Game ended.")})
      EXPECT_EQ(std::count(chat.begin(), chat.end(), want), 1) << want << "\n" << r->text;
  }

  // The host played its own copy; the guest downloaded once.
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(file_requests["tok-a"], 0);
    EXPECT_EQ(file_requests["tok-b"], 1);
    EXPECT_EQ(file_requests["none"], 0);
  }
  EXPECT_TRUE(fs::exists(b.root.path() / "data" / "charts" / "download" / "42" / "ez"));

  // Every judgement of each player reached the other, the last partial batch included.
  EXPECT_EQ(ra.get("seen_judges"), rb.get("judged"));
  EXPECT_EQ(rb.get("seen_judges"), ra.get("judged"));
  EXPECT_NE(ra.get("judged"), "0");
  // Each data root keeps its own play as the best.
  EXPECT_EQ(ra.get("best"), ra.get("score"));
  EXPECT_EQ(rb.get("best"), rb.get("score"));
  EXPECT_EQ(ra.get("errors"), "0");
  EXPECT_EQ(rb.get("errors"), "0");
}

}  // namespace
