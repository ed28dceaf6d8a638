// The cost of one service request: a GET to the loopback fake on a connection kept from the
// previous one (the whole road: builder, the "http" thread, the answer posted back to a
// worker), and building a request with client::request alone.
#include <benchmark/benchmark.h>

#include "service/client/client.h"
#include "service/client/session.h"
#include "service/data/data.h"
#include "service/testing/fake_service.h"
#include "service/testing/run.h"
#include "service/testing/service_scope.h"
#include "support/panic.h"
#include "support/runtime.h"

namespace {

void BM_GetOnReusedConnection(benchmark::State& state) {
  support::Runtime rt;
  tarvo::testing::FakeService fake;
  // Not a text type: the fake's server library compresses text answers for any client
  // that accepts it, which would measure its encoder rather than the client.
  fake.route("GET", "/tarvo-api/ping",
             tarvo::testing::FakeAnswer{200, R"({"ok":true})", "application/octet-stream"});
  tarvo::testing::ServiceScope scope(fake.service_config());
  // The first request opens the connection; the measured ones reuse it.
  if (!tarvo::testing::run_on(rt,
                              tarvo::client::send(tarvo::client::request(tarvo::http::Method::Get, "/ping"))))
    state.SkipWithError("the fake did not answer");
  for (auto _ : state) {
    auto response = tarvo::testing::run_on(
        rt, tarvo::client::send(tarvo::client::request(tarvo::http::Method::Get, "/ping")));
    if (!response) state.SkipWithError("request failed");
    benchmark::DoNotOptimize(response);
  }
  if (fake.connections() != 1) state.SkipWithError("the connection was not reused");
}
BENCHMARK(BM_GetOnReusedConnection)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ClientRequest(benchmark::State& state) {
  tarvo::testing::ServiceScope scope(tarvo::client::ServiceConfig::built_in());
  tarvo::data::get_data_mut()->tokens = tarvo::client::TokenPair{"access-token-of-some-length", "refresh"};
  support::must(tarvo::client::set_token("access-token-of-some-length"), "set_token");
  for (auto _ : state) {
    auto builder = tarvo::client::request(tarvo::http::Method::Get, "/chart/multi-get?ids=1,2,3");
    benchmark::DoNotOptimize(builder);
  }
}
BENCHMARK(BM_ClientRequest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
