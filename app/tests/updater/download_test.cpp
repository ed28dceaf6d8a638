/*
 * Downloads updates from a fake HTTP service and checks which answers end up as a staged file and
 * which error the others give. Small answers are fixed routes; the two bodies around the size
 * limit are streamed as zeros. Each table row is one download into the same temporary folder, run
 * to its end on the shared runtime before the next begins.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "service/testing/fake_service.h"
#include "service/testing/run.h"
#include "app/updater.h"
#include "support/runtime.h"
#include "support/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using tarvo::testing::FakeAnswer;
using tarvo::testing::FakeService;
using tarvo::testing::run_on;

void stream_zeros(FakeService& fake, const std::string& path, std::uint64_t size) {
  // Both lambdas take the size by value because they run when a request arrives, after this
  // function has returned.
  fake.raw_route("GET", path, [size](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider(
        "application/octet-stream", [size](size_t offset, httplib::DataSink& sink) {
          static const std::string chunk(1 << 20, '\0');
          // The offset counts the bytes already sent. For a size of 1 MiB + 1 the calls send 1
          // MiB, then 1 byte, and the third call ends the body.
          if (offset >= size) {
            sink.done();
            return true;
          }
          return sink.write(chunk.data(),
                            static_cast<size_t>(std::min<std::uint64_t>(chunk.size(), size - offset)));
        });
  });
}

}  // namespace

TEST(UpdateDownload, ChecksWhatArrivesBeforeStagingIt) {
  tarvo::testing::isolate_from_proxies();
  support::Runtime rt;
  FakeService fake;
  // The SHA-256 of "abc".
  const std::string digest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  fake.route("GET", "/abc", FakeAnswer{200, "abc", "application/octet-stream"});
  fake.route("GET", "/page", FakeAnswer{200, "<html>sign in</html>", "text/html"});
  fake.route("GET", "/gone", FakeAnswer{404, "", "text/plain"});
  fake.route("GET", "/odd", FakeAnswer{599, "", "text/plain"});
  const std::uint64_t limit = tarvo::updater::kMaxUpdateBytes;
  stream_zeros(fake, "/limit", limit);
  stream_zeros(fake, "/over", limit + 1);

  support::testing::TempDir dir;
  const fs::path exe = dir.path() / "tarvo";
  struct Case {
    std::string path;
    std::optional<std::string> sha256;
    std::vector<std::string_view> error;  // empty: staged
  };
  // The digest fits neither the page nor the zeros, so the error shows which check comes first:
  // the page and the oversized body are refused before their digest matters.
  const Case cases[] = {
      {"/abc", "  " + digest + " ", {}},
      {"/abc", std::nullopt, {"update SHA-256 mismatch"}},
      {"/page", digest, {"update URL did not return a binary file"}},
      {"/gone", digest, {"update download failed with HTTP 404 Not Found"}},
      {"/odd", digest, {"update download failed with HTTP 599 <unknown status code>"}},
      // Exactly the limit passes the size check and meets the digest check.
      {"/limit", digest, {"update SHA-256 mismatch"}},
      {"/over", digest, {"update is too large"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Without this, the file staged by the first row would still be there when the second row
    // checks that nothing was staged.
    fs::remove_all(dir.path() / "update-staged");
    auto staged = run_on(rt, tarvo::updater::download_update(fake.origin() + c.path, c.sha256, exe));
    if (c.error.empty()) {
      ASSERT_TRUE(staged) << staged.error().one_line();
      std::ifstream in(*staged, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "abc");
    } else {
      ASSERT_FALSE(staged);
      // The whole chain is compared, so a refusal must be this one message with no cause beneath
      // it.
      EXPECT_EQ(staged.error().chain(), c.error);
      EXPECT_FALSE(fs::exists(dir.path() / "update-staged" / "tarvo"));
    }
  }
  // Text that is no URL must come back as an error too; only the outermost message is fixed here.
  auto bad = run_on(rt, tarvo::updater::download_update("no address", digest, exe));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().chain().front(), "failed to download update");
}
