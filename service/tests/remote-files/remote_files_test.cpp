/*
 * These tests fetch files through RemoteFile against two in-process fake services, the API and a
 * TLS gateway, and check both what comes back and what each service was asked. The fixture points
 * process-wide settings at the fakes and gives each test an empty disk cache. A typical test
 * routes an answer, runs the fetch on the fixture's runtime, then compares the result, the request
 * log and the cache. Later tests damage cache entries on disk or use the cache without any
 * service. Routes and settings must be in place before a fetch starts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "service/testing/client_fixture.h"
#include "service/client/remote_file.h"
#include "log/log.h"
#include "support/panic.h"
#include "support/testing/temp_dir.h"

using namespace tarvo;
namespace tt = tarvo::testing;
using tarvo::testing::FakeAnswer;
using tarvo::testing::FakeService;

namespace {

// A 1×1 PNG of one opaque red pixel, written by the framework's own encoder.
std::string red_png() {
  // The image passes through a file because the encoder is given a path. The returned string is
  // built before `dir` is destroyed, so the bytes outlive the folder.
  support::testing::TempDir dir;
  const auto path = (dir.path() / "p.png").string();
  support::must(framework::Image::gen_image_color(1, 1, framework::Color{1, 0, 0, 1}).export_png(path),
                "png");
  return support::testing::read_file(path);
}

// The API is plain loopback; the gateway is TLS on another origin, trusted as one of the
// service's hosts through the certificate switch.
class RemoteFileTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, not in the order of this list: the
  // certificate needs its folder, the gateway needs the certificate, and config() reads the
  // origins of both services. Moving a declaration can make one of these steps use a member that
  // does not exist yet.
  RemoteFileTest()
      : cert_(tt::TestCertificate::make(certs_.path().string(), "IP:127.0.0.1")),
        gateway(cert_),
        scope_(config()),
        cache(dir.path() / "http-cache") {
    auto data = data::get_data_mut();
    data->enable_rilo = false;
    data->rilo_gateway = gateway.origin() + "/gw";
    data->accept_invalid_cert = true;
  }
  ~RemoteFileTest() override {
    // A destructor's body runs before the members are destroyed, so the switches are set back
    // while the services and the scope still exist.
    auto data = data::get_data_mut();
    data->accept_invalid_cert = false;
    data->enable_rilo = false;
  }

  // Called from the constructor's initialiser list, when scope_, dir and cache are not built yet,
  // so it may use only api and gateway. Host b is moved to the gateway so that the thumbnail test
  // can tell the two hosts apart.
  client::ServiceConfig config() const {
    auto c = api.service_config();
    c.file_host_b = gateway.origin() + "/fb/files/";
    return c;
  }
  std::string api_url(const std::string& path) const { return api.origin() + path; }
  // The token is put in two places, the stored settings and the client itself. A failed ASSERT
  // here leaves only this helper; the calling test goes on.
  void log_in() {
    data::get_data_mut()->tokens = client::TokenPair{"tok-a", "ref-a"};
    ASSERT_TRUE(client::set_token("tok-a").has_value());
  }
  // The temporary RemoteFile lives until the end of the full expression, so it outlasts the run
  // that uses it. Success yields a shared pointer, which is why callers write `**bytes` to reach
  // the text.
  support::Result<std::shared_ptr<const std::string>> fetch(const std::string& url) {
    return tt::run_on(rt, client::RemoteFile{url}.fetch(cache));
  }

  support::Runtime rt;
  FakeService api;
  support::testing::TempDir certs_;
  tt::TestCertificate cert_;
  FakeService gateway;

 private:
  // Declared after both services because its configuration names their origins; it is therefore
  // also destroyed before them.
  tt::ServiceScope scope_;

 protected:
  // Must stay above `cache`, whose folder lies inside it.
  support::testing::TempDir dir;
  client::DiskCache cache;
};

// Each row routes its answers, fetches once and checks the result and the requests, then fetches
// again to see whether the first answer was stored.
TEST_F(RemoteFileTest, RequestsGoWhereTheSettingsSayWithTheTokenOnTheApiAlone) {
  struct Case {
    const char* what;
    bool logged_in;
    bool rilo;
    std::string url;                     // relative to the API origin unless it begins with "@"
    std::vector<FakeAnswer> answers;     // the API's answer, then the gateway's
    std::string api_path;                // where the API is asked
    std::optional<std::string> gw_path;  // where the gateway is asked
    std::optional<std::string> error;    // else the bytes are "data"; "*": any error
    bool api_token;
  };
  const std::string rilo_loc = "rilo://abc/def.png";
  const Case cases[] = {
      {"rilo off: the URL itself",
       false,
       false,
       "/tarvo-api/files/a.png",
       {{200, "data", "image/png"}},
       "/tarvo-api/files/a.png",
       std::nullopt,
       std::nullopt,
       false},
      {"rilo on: through /rilo/",
       true,
       true,
       "/tarvo-api/files/b.png",
       {{200, "data", "image/png"}},
       "/tarvo-api/rilo/b.png",
       std::nullopt,
       std::nullopt,
       true},
      {"rilo on: the bare prefix",
       false,
       true,
       "/tarvo-api/files/",
       {{200, "data", "image/png"}},
       "/tarvo-api/rilo/",
       std::nullopt,
       std::nullopt,
       false},
      {"the prefix is compared byte for byte",
       false,
       true,
       "/tarvo-api/Files/c.png",
       {{200, "data", "image/png"}},
       "/tarvo-api/Files/c.png",
       std::nullopt,
       std::nullopt,
       false},
      {"a rilo redirect goes to the gateway without the token",
       true,
       false,
       "/x/d.png",
       {{302, "", "text/plain", {{"Location", rilo_loc}}}, {200, "data", "image/png"}},
       "/x/d.png",
       "/gw/abc/def.png",
       std::nullopt,
       true},
      {"rilo:/ is refused (it does not even resolve as a location)",
       false,
       false,
       "/x/e.png",
       {{302, "", "text/plain", {{"Location", "rilo:/"}}}},
       "/x/e.png",
       std::nullopt,
       "*",
       false},
      {"a redirect without a location",
       false,
       false,
       "/x/f.png",
       {{302, "", "text/plain"}},
       "/x/f.png",
       std::nullopt,
       "illegal p2p redirection: ",
       false},
      {"a failed answer is its body text",
       false,
       false,
       "/x/h.png",
       {{404, "no such file", "text/plain"}},
       "/x/h.png",
       std::nullopt,
       "no such file",
       false},
      {"the gateway's failure too",
       false,
       false,
       "/x/i.png",
       {{302, "", "text/plain", {{"Location", "rilo://gone"}}}, {410, "gone away", "text/plain"}},
       "/x/i.png",
       "/gw/gone",
       "gone away",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Login state and the rilo switch are set afresh for each row, so no row depends on the one
    // before it.
    if (c.logged_in)
      log_in();
    else
      client::logout();
    data::get_data_mut()->enable_rilo = c.rilo;
    api.route("GET", c.api_path, c.answers[0]);
    // A row that names a gateway path must hold two answers; at() throws if the second is absent.
    if (c.gw_path) gateway.route("GET", *c.gw_path, c.answers.at(1));
    // Requests are counted before the fetch and compared as differences, so a row would still hold
    // if its path had been asked earlier.
    const auto api_before = api.requests_to(c.api_path).size();
    const auto gw_before = c.gw_path ? gateway.requests_to(*c.gw_path).size() : 0;

    tarvo_log::LogCapture log;
    auto bytes = fetch(api_url(c.url));
    // A hop to the gateway is told at DEBUG, with where it went.
    EXPECT_EQ(log.contains(tarvo_log::Level::Debug, "p2p redirection: rilo://"), c.gw_path.has_value());
    // A "*" row only has to fail; the others must match the root cause in full. ASSERT leaves the
    // whole test, so the rows after a failure here are not run.
    if (c.error) {
      ASSERT_FALSE(bytes.has_value());
      if (*c.error != "*") {
        EXPECT_EQ(bytes.error().root_cause(), *c.error);
      }
    } else {
      ASSERT_TRUE(bytes.has_value()) << bytes.error().one_line();
      EXPECT_EQ(**bytes, "data");
    }
    const auto to_api = api.requests_to(c.api_path);
    ASSERT_EQ(to_api.size(), api_before + 1);
    // The expected value is the token set by log_in(). On logged-out rows the header must be
    // absent altogether.
    EXPECT_EQ(to_api.back().header("authorization"),
              c.api_token ? std::optional<std::string>("Bearer tok-a") : std::nullopt);
    // The redirect row that is logged in matters most here: the API saw the token, and the gateway
    // must not.
    if (c.gw_path) {
      const auto to_gw = gateway.requests_to(*c.gw_path);
      ASSERT_EQ(to_gw.size(), gw_before + 1);
      EXPECT_EQ(to_gw.back().header("authorization"), std::nullopt);
    }
    // Stored under the caller's URL on success only; a second fetch asks nobody.
    auto again = fetch(api_url(c.url));
    // The second fetch tells the two outcomes apart by count: after a success the API stays at one
    // new request, after a failure it has two, because the error was not kept.
    if (!c.error) {
      ASSERT_TRUE(again.has_value());
      EXPECT_EQ(**again, "data");
      EXPECT_EQ(api.requests_to(c.api_path).size(), api_before + 1);
    } else {
      EXPECT_EQ(api.requests_to(c.api_path).size(), api_before + 2);
    }
  }
  // The fixture's destructor body does not touch the login state, so the test clears it itself.
  client::logout();
}

// The https gateway set by the constructor is replaced before the fetch. The root cause names the
// refused redirection and not a failed connection, so the scheme is checked before anything is
// sent there.
TEST_F(RemoteFileTest, AGatewayThatIsNotHttpsIsRefused) {
  data::get_data_mut()->rilo_gateway = "http://127.0.0.1:1";
  api.route("GET", "/x/j", FakeAnswer{302, "", "text/plain", {{"Location", "rilo://j"}}});
  auto bytes = fetch(api_url("/x/j"));
  ASSERT_FALSE(bytes.has_value());
  EXPECT_EQ(bytes.error().root_cause(), "illegal p2p redirection: rilo://j");
}

TEST_F(RemoteFileTest, ACachedFileIsServedAfterARestartWithoutAnyRequest) {
  // The length 5 is given because the text starts with a zero byte; built from the bare literal,
  // the string would end there and be empty.
  api.route("GET", "/x/k.bin", FakeAnswer{200, std::string("\0bin\xff", 5), "application/octet-stream"});
  ASSERT_TRUE(fetch(api_url("/x/k.bin")).has_value());
  FakeService later;  // nothing answers there; the cache alone must
  // A second cache object on the same folder knows only what is on disk, which is what a restarted
  // program would find.
  client::DiskCache restarted(dir.path() / "http-cache");
  auto bytes = tt::run_on(rt, client::RemoteFile{api_url("/x/k.bin")}.fetch(restarted));
  ASSERT_TRUE(bytes.has_value()) << bytes.error().one_line();
  EXPECT_EQ(**bytes, std::string("\0bin\xff", 5));
  EXPECT_EQ(api.requests_to("/x/k.bin").size(), 1u);
  EXPECT_TRUE(later.requests().empty());
}

// The cap is inclusive: a body of 4096 bytes is refused at 4095 and accepted at 4096.
TEST_F(RemoteFileTest, ACapHoldsForDownloadsAndForWhatTheCacheAlreadyHas) {
  api.route("GET", "/x/big.bin", FakeAnswer{200, std::string(4096, 'b'), "application/octet-stream"});
  auto capped = tt::run_on(rt, client::RemoteFile{api_url("/x/big.bin")}.fetch(cache, 4095));
  ASSERT_FALSE(capped.has_value());
  EXPECT_EQ(capped.error().kind(), support::ErrorKind::TooLarge);
  // Nothing was cached from the refused answer; the full file is, once it fits.
  ASSERT_TRUE(tt::run_on(rt, client::RemoteFile{api_url("/x/big.bin")}.fetch(cache, 4096)).has_value());
  // Two requests, the refused one and the full one: the first left nothing that could answer the
  // second.
  EXPECT_EQ(api.requests_to("/x/big.bin").size(), 2u);
  // The entry now holds 4096 bytes, so a cap of 100 refuses it. The count stays at two, so the
  // cache hit is refused without asking the service again.
  auto cached = tt::run_on(rt, client::RemoteFile{api_url("/x/big.bin")}.fetch(cache, 100));
  ASSERT_FALSE(cached.has_value());
  EXPECT_EQ(cached.error().kind(), support::ErrorKind::TooLarge);
  EXPECT_EQ(api.requests_to("/x/big.bin").size(), 2u);
}

TEST_F(RemoteFileTest, ThumbnailsAreAskedOfTheHostsThatMakeThemAndCachedApart) {
  struct Case {
    std::string url;
    std::string asked;  // path and query asked of the host
    FakeService* host;
  };
  // Paths under /img/ get a query, those under /fa/ and /fb/files/ get the suffix ".thumbnail",
  // and any other path is asked unchanged, so the full picture serves as its own thumbnail.
  const Case cases[] = {
      {api.origin() + "/img/p.png", "/img/p.png?imageView/0/w/347/h/200", &api},
      {api.origin() + "/fa/r.png", "/fa/r.png.thumbnail", &api},
      {gateway.origin() + "/fb/files/s.png", "/fb/files/s.png.thumbnail", &gateway},
      {api.origin() + "/other/t.png", "/other/t.png", &api},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // Routes and the request log are keyed by path alone, so the query is cut off here and
    // compared separately below. Without a "?", find gives npos and substr keeps the whole text.
    const std::string path = c.asked.substr(0, c.asked.find('?'));
    c.host->route("GET", path, FakeAnswer{200, red_png(), "image/png"});
    auto image = tt::run_on(rt, client::RemoteFile{c.url}.load_thumbnail(cache));
    ASSERT_TRUE(image.has_value()) << image.error().one_line();
    EXPECT_EQ(image->width, 1);
    // The first byte is the pixel's red channel: 1.0 in red_png() comes back as 255.
    EXPECT_EQ(image->bytes.at(0), 255);
    const auto sent = c.host->requests_to(path);
    ASSERT_EQ(sent.size(), 1u);
    const auto q = c.asked.find('?');
    EXPECT_EQ(sent.back().query, q == std::string::npos ? "" : c.asked.substr(q + 1));
    // Cached under the URL asked for, apart from the full file.
    const std::string asked_url = c.host->origin() + c.asked;
    EXPECT_TRUE(cache.read(asked_url).value().has_value());
    // For /other/t.png both URLs are the same, so there is no separate full file whose absence
    // could be checked.
    if (asked_url != c.url) {
      EXPECT_FALSE(cache.read(c.url).value().has_value());
    }
  }
  // A URL with a query gets a second "?" (the fake's server refuses such a request line,
  // so this one is only looked at).
  EXPECT_EQ(client::RemoteFile{api.origin() + "/img/q.png?v=2"}.thumbnail_url(),
            api.origin() + "/img/q.png?v=2?imageView/0/w/347/h/200");
  // Bytes that are no picture fail to decode.
  api.route("GET", "/other/u.txt", FakeAnswer{200, "not a picture", "text/plain"});
  EXPECT_FALSE(
      tt::run_on(rt, client::RemoteFile{api.origin() + "/other/u.txt"}.load_image(cache)).has_value());
}

// Each broken entry is dropped and answered as a miss, so the next fetch downloads again.
TEST_F(RemoteFileTest, ABrokenCacheEntryIsDroppedAndDownloadedAgain) {
  namespace fs = std::filesystem;
  // The index file is named by the hash of the URL and the content file by the hash of the bytes,
  // so the test can work out both paths without asking the cache.
  const fs::path index_dir = dir.path() / "http-cache" / "index";
  const fs::path content_dir = dir.path() / "http-cache" / "content";
  struct Case {
    const char* what;
    std::function<void(const fs::path& index, const fs::path& content)> spoil;
  };
  // Each spoiler damages one of the two files. "fres" has 4 bytes where 5 were stored, but "FRESH"
  // also has 5, so only comparing the hash can catch that one.
  const Case cases[] = {
      {"index is no index",
       [](const fs::path& i, const fs::path&) { support::testing::write_file(i, "garbage"); }},
      {"index is too long",
       [](const fs::path& i, const fs::path&) { support::testing::write_file(i, std::string(4096, 'a')); }},
      {"index is a folder",
       [](const fs::path& i, const fs::path&) {
         // The file has to go first, since a folder cannot be created where a regular file has the
         // same name.
         fs::remove(i);
         fs::create_directories(i);
       }},
      {"content is missing", [](const fs::path&, const fs::path& c) { fs::remove(c); }},
      {"content is shorter",
       [](const fs::path&, const fs::path& c) { support::testing::write_file(c, "fres"); }},
      {"content is changed",
       [](const fs::path&, const fs::path& c) { support::testing::write_file(c, "FRESH"); }},
      {"index claims a huge length",
       [](const fs::path& i, const fs::path&) {
         const std::string text = support::testing::read_file(i);
         // The first 65 characters are the 64 hex digits of a SHA-256 and the character after
         // them. They are kept, so only the length that follows is false.
         support::testing::write_file(i, text.substr(0, 65) + "99999999999999\n");
       }},
  };
  const std::string url = api_url("/x/broken.bin");
  api.route("GET", "/x/broken.bin", FakeAnswer{200, "fresh", "application/octet-stream"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The entry is written directly instead of fetched, so preparing a row adds no request to the
    // log.
    ASSERT_TRUE(cache.write(url, "fresh").has_value());
    const fs::path index = index_dir / client::sha256_hex(url);
    const fs::path content = content_dir / client::sha256_hex("fresh");
    ASSERT_TRUE(fs::exists(index) && fs::exists(content));
    c.spoil(index, content);

    // The outer result must hold even for a damaged entry: damage counts as a miss, not as an
    // error the caller has to handle.
    auto read = cache.read(url);
    ASSERT_TRUE(read.has_value()) << read.error().one_line();
    EXPECT_FALSE(read->has_value());
    EXPECT_FALSE(fs::exists(index));

    // The rows share one URL and its log keeps growing, so each row compares with its own starting
    // count.
    const auto before = api.requests_to("/x/broken.bin").size();
    auto bytes = fetch(url);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().one_line();
    EXPECT_EQ(**bytes, "fresh");
    EXPECT_EQ(api.requests_to("/x/broken.bin").size(), before + 1);
    EXPECT_EQ(cache.read(url).value().value_or(""), "fresh");
    // With an error code the call does not throw, and remove_all handles a file and a folder
    // alike. The next row then starts without an index entry.
    std::error_code ec;
    fs::remove_all(index, ec);
  }
}

// Uses the cache on its own, with no service and no fixture.
TEST(DiskCache, TheLastWriteWinsAndLeavesNoTemporaryFiles) {
  support::testing::TempDir dir;
  // Neither folder level exists yet, so the first write has to create the parent too.
  client::DiskCache cache(dir.path() / "nested" / "http-cache");
  EXPECT_FALSE(std::filesystem::exists(cache.folder()));  // made by the first write only
  EXPECT_FALSE(cache.read("k").value().has_value());
  ASSERT_TRUE(cache.write("k", "one").has_value());
  ASSERT_TRUE(cache.write("k", "two").has_value());
  ASSERT_TRUE(cache.write("other", "").has_value());
  // A miss would give "?", which differs from both stored values and so cannot pass for a hit.
  EXPECT_EQ(cache.read("k").value().value_or("?"), "two");
  EXPECT_EQ(cache.read("other").value().value_or("?"), "");
  // The walk is recursive because the entries lie in subfolders of the cache folder.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(cache.folder()))
    EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
}

}  // namespace
