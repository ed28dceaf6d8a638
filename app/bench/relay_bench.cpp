// One frame of the live relay during a room play: ten moving touches, no new judgements,
// a connected client on loopback. The relay's own work: compact ids, the send limits, the
// batches (a send every second of play time) and the non-blocking queue; and the game
// scene's whole per-frame callback around it, which also reads the judge's log and the
// frame's touches in play coordinates.
#include <benchmark/benchmark.h>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include <string>
#include <vector>

#include "app/scene/song/play.h"
#include "chart/core/chart.h"
#include "chart/testing/resource.h"
#include "engine/testing/headless.h"
#include "framework/context.h"
#include "play/judge/judge.h"
#include "ui/frame_input.h"
#include "mp-client/client.h"
#include "mp-client/testing/fakes.h"
#include "mp-common/testing/fake_server.h"
#include "support/runtime.h"

namespace {

// A client connected to the scripted server, which has accepted it; the heartbeat stays
// quiet through the run.
struct Connected {
  explicit Connected(support::Runtime& rt) {
    auto resolver = std::make_shared<tarvo_mp_client::testing::FakeResolver>();
    resolver->set_host("127.0.0.1", {{asio::ip::make_address("127.0.0.1"), 0}});
    tarvo_mp_client::MpClient::Options options;
    options.resolver = resolver;
    options.heartbeat_interval = std::chrono::hours(1);
    auto made =
        asio::co_spawn(rt.executor(), tarvo_mp_client::MpClient::connect(address, options), asio::use_future)
            .get();
    if (!made) {
      error = made.error().one_line();
      return;
    }
    client = *made;
    peer = server.accept();
  }

  tarvo_mp_common::testing::FakeServer server;
  std::string address = "127.0.0.1:" + std::to_string(server.port());
  std::shared_ptr<tarvo_mp_client::MpClient> client;
  std::shared_ptr<tarvo_mp_common::testing::FakePeer> peer;
  std::string error;
};

void BM_RelayFrameTenTouches(benchmark::State& state) {
  support::Runtime rt;
  auto entered = rt.enter();
  Connected c(rt);
  if (!c.client) {
    state.SkipWithError(c.error.c_str());
    return;
  }
  tarvo::scene::LiveRelay relay(c.client, c.address);

  std::vector<framework::Touch> touches(10);
  for (std::size_t i = 0; i < touches.size(); ++i) {
    touches[i].id = 100 + i;
    touches[i].phase = framework::TouchPhase::Moved;
  }
  const std::vector<play::judge::JudgeLogEntry> none;
  double t = 0;
  for (auto _ : state) {
    t += 1.0 / 240.0;
    for (auto& touch : touches) touch.position = {static_cast<float>(t) * 0.01f, 0.25f};
    relay.update(t, 16.0f / 9.0f, touches, none, false);
  }
}
BENCHMARK(BM_RelayFrameTenTouches);

// The callback the game scene calls each frame of a live play, with ten touches held in
// the frame's input (collected once: collecting is the frame driver's work) and a judge
// whose only note lies far ahead, so its log stays empty.
void BM_RelayLivePlayTenTouches(benchmark::State& state) {
  engine::testing::HeadlessContext headless;
  Connected c(headless.runtime);
  if (!c.client) {
    state.SkipWithError(c.error.c_str());
    return;
  }
  auto update = tarvo::scene::relay_live_play(std::make_shared<tarvo::scene::LiveRelay>(c.client, c.address));

  framework::set_simulate_mouse_with_touch(false);
  ui::collect_frame_input();  // subscribes before the first event
  for (auto phase : {window::WindowTouchPhase::Started, window::WindowTouchPhase::Moved}) {
    for (std::uint64_t i = 0; i < 10; ++i)
      headless.stage->touch_event(*headless.ctx, phase, 100 + i, 100.0f + 90.0f * i,
                                  phase == window::WindowTouchPhase::Started ? 300.0f : 320.0f, 0.0);
    ui::collect_frame_input();
  }
  if (ui::current_touches().size() != 10) {
    state.SkipWithError("the frame's input does not hold the ten touches");
    return;
  }

  auto res = chart::testing::test_resource();
  chart::core::Note note;
  note.kind = chart::core::NoteKind{chart::core::NoteType::Click};
  note.time = note.height = 1000.0;
  std::vector<chart::core::JudgeLine> lines(1);
  lines[0].notes.push_back(std::move(note));
  chart::core::ChartModel chart(0.0f, std::move(lines), chart::core::BpmList(), chart::core::ChartSettings{},
                                chart::core::ChartExtra(), chart::core::HitSoundMap());
  auto judge = play::judge::Judge::without_poller(chart);
  double t = 0;
  for (auto _ : state) {
    t += 1.0 / 240.0;
    update(t, res, judge);
  }
  framework::set_simulate_mouse_with_touch(true);
}
BENCHMARK(BM_RelayLivePlayTenTouches);

}  // namespace

BENCHMARK_MAIN();
