/*
 * Runs deep-link downloads against a local fake server and checks the descriptor they return, the
 * progress they publish and the error they end with. The server's routes produce bodies of a
 * chosen size, break off midway or wait for the client, and run_on drives each download to its end
 * on the test's runtime. The progress object is held weakly by the download, so whoever owns it
 * decides whether the download goes on. Counts of open temporary files taken before and after the
 * failures show that no descriptor stays behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "service/client/service.h"
#include "app/deeplink.h"
#include "app/scene/l10n.h"
#include "service/testing/fake_service.h"
#include "service/testing/run.h"
#include "platform/fd.h"
#include "platform/testing/temp_files.h"
#include "support/runtime.h"
#include "support/testing/temp_dir.h"
#include "support/testing/eventually.h"

namespace {

using tarvo::deeplink::DownloadProgress;
using tarvo::deeplink::kMaxDeeplinkBytes;
using tarvo::testing::FakeAnswer;
using tarvo::testing::FakeService;
using tarvo::testing::run_on;

// Descriptors open on files of the temporary folder (a download's file, named or not).
std::size_t open_temp_files() {
  // A file without a name still shows its old folder in its /proc link, so the prefix test finds
  // it too. A descriptor can close between the listing and the reading of its link, and such an
  // entry is skipped. Callers compare two counts, so files opened elsewhere in the process do not
  // matter.
  std::size_t n = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    const auto target = std::filesystem::read_symlink(e.path(), ec).string();
    if (!ec && target.starts_with(std::filesystem::temp_directory_path().string())) ++n;
  }
  return n;
}

// `size` bytes (byte i is i mod 251) in 1 MiB pieces, with or without a declared length.
void serve(FakeService& fake, const std::string& path, std::uint64_t size, bool declared) {
  // The handler runs after serve has returned, so size and declared are captured by value.
  fake.raw_route("GET", path, [size, declared](const httplib::Request&, httplib::Response& res) {
    auto provider = [size](size_t offset, httplib::DataSink& sink) {
      // Without a declared length, done() is what ends the body. For 3000 bytes the first call
      // writes them all and the second, at offset 3000, finishes.
      if (offset >= size) {
        sink.done();
        return true;
      }
      std::string piece(static_cast<size_t>(std::min<std::uint64_t>(1 << 20, size - offset)), '\0');
      // The value depends on the place in the whole file, not in the piece: 1 MiB mod 251 is 149,
      // so the second piece starts with 149 and a lost or repeated piece would shift the pattern.
      for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>((offset + i) % 251);
      return sink.write(piece.data(), piece.size());
    };
    if (declared) {
      res.set_content_provider(
          static_cast<size_t>(size), "application/zip",
          [provider](size_t offset, size_t, httplib::DataSink& sink) { return provider(offset, sink); });
    } else {
      res.set_chunked_content_provider("application/zip", provider);
    }
  });
}

support::Url url(const FakeService& fake, const std::string& path) {
  return support::must(support::parse_url(fake.origin() + path), "url");
}

}  // namespace

TEST(DeeplinkDownload, TheWholeFileWithinTheLimit) {
  tarvo::testing::isolate_from_proxies();
  support::Runtime rt;
  FakeService fake;
  serve(fake, "/limit", kMaxDeeplinkBytes, true);
  // With no declared length, the excess byte can be noticed only while the body is being read.
  serve(fake, "/over", kMaxDeeplinkBytes + 1, false);
  serve(fake, "/small", 3000, false);
  fake.route("GET", "/empty", FakeAnswer{200, "", "application/zip"});

  auto progress = std::make_shared<DownloadProgress>();
  auto got = run_on(rt, tarvo::deeplink::download_deeplink(url(fake, "/limit"), progress));
  ASSERT_TRUE(got) << got.error().one_line();
  // On success the result is a plain descriptor that the caller has to close.
  struct stat st{};
  ASSERT_EQ(::fstat(*got, &st), 0);
  EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), kMaxDeeplinkBytes);
  // Open at its start, and nameless: nothing of it is left once it is closed.
  unsigned char head[300];
  ASSERT_EQ(::read(*got, head, sizeof head), static_cast<ssize_t>(sizeof head));
  EXPECT_EQ(head[0], 0);
  // Index 299 lies in the second round of the pattern, where the byte is 48.
  EXPECT_EQ(head[299], 299 % 251);
  EXPECT_EQ(st.st_nlink, 0u);
  ::close(*got);
  EXPECT_EQ(progress->fraction, 1.0f);

  // One byte more is cut off, and the file goes with it.
  const std::size_t before = open_temp_files();
  auto over = run_on(rt, tarvo::deeplink::download_deeplink(url(fake, "/over"), progress));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(), tarvo::scene::module_l10n().format("deeplink-too-large").str());
  EXPECT_EQ(open_temp_files(), before);

  // Without a length, or with a length of 0, there is no fraction to show.
  for (const char* path : {"/small", "/empty"}) {
    // A new object, because the first download left 1.0 in the other one.
    auto fresh = std::make_shared<DownloadProgress>();
    auto r = run_on(rt, tarvo::deeplink::download_deeplink(url(fake, path), fresh));
    ASSERT_TRUE(r) << path << ": " << r.error().one_line();
    ::close(*r);
    EXPECT_EQ(fresh->fraction, std::nullopt) << path;
  }
}

TEST(DeeplinkDownload, FailuresNameTheirCause) {
  tarvo::testing::isolate_from_proxies();
  support::Runtime rt;
  FakeService fake;
  fake.route("GET", "/gone", FakeAnswer{404, "no", "text/plain"});
  fake.route("GET", "/busy", FakeAnswer{503, "later", "text/plain"});
  fake.raw_route("GET", "/reset", [](const httplib::Request&, httplib::Response& res) {
    // 1 MiB is declared but 4096 bytes are sent, so the client sees the body end too early.
    res.set_content_provider(1 << 20, "application/zip", [](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset > 0) return false;  // the connection breaks after the first piece
      static const std::string piece(4096, 'x');
      return sink.write(piece.data(), piece.size());
    });
  });
  // The screen lets go of the progress after the first piece has been written.
  std::shared_ptr<DownloadProgress> holder;
  // Captured by reference, because the owner is created further down, just before the request, and
  // the handler itself has to let go of it.
  fake.raw_route("GET", "/cancel", [&holder](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(
        2 << 20, "application/zip", [&holder](size_t offset, size_t, httplib::DataSink& sink) {
          static const std::string piece(1 << 20, 'y');
          // The second piece waits until the client has published a fraction, which proves that
          // the first piece was taken in before the progress goes away.
          if (offset > 0) {
            const auto deadline = std::chrono::steady_clock::now() + support::testing::kHangLimit;
            for (;;) {
              {
                std::lock_guard guard(holder->lock);
                if (holder->fraction) break;
              }
              // If no fraction ever appears, the response breaks off and the test fails on the
              // error text instead of hanging.
              if (std::chrono::steady_clock::now() > deadline) return false;
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            // The guard's scope has ended by now. Dropping the last owner destroys the lock along
            // with the progress, so it must not be held here.
            holder.reset();
          }
          return sink.write(piece.data(), piece.size());
        });
  });

  const std::size_t before = open_temp_files();
  const std::pair<const char*, const char*> statuses[] = {{"/gone", "404 Not Found"},
                                                          {"/busy", "503 Service Unavailable"}};
  for (const auto& [path, status] : statuses) {
    // The temporary owner lives until the end of the full expression, thus through the whole of
    // run_on. Created and dropped in an earlier statement, it would turn the result into
    // "cancelled".
    auto r =
        run_on(rt, tarvo::deeplink::download_deeplink(url(fake, path), std::make_shared<DownloadProgress>()));
    ASSERT_FALSE(r) << path;
    EXPECT_EQ(r.error().message(), std::string("HTTP status ") + status + " for " + fake.origin() + path);
  }
  auto reset = run_on(
      rt, tarvo::deeplink::download_deeplink(url(fake, "/reset"), std::make_shared<DownloadProgress>()));
  ASSERT_FALSE(reset);
  // The front of the chain is the outermost context. The causes below it come from the transport
  // and are not compared.
  EXPECT_EQ(reset.error().chain().front(), "failed to read response body");

  auto refused = support::must(support::parse_url("http://127.0.0.1:1/x"), "url");
  auto unsent = run_on(rt, tarvo::deeplink::download_deeplink(refused, std::make_shared<DownloadProgress>()));
  ASSERT_FALSE(unsent);
  EXPECT_EQ(unsent.error().chain().front(), "failed to send request");

  // The handler's reset cancels the download because this is the sole owner.
  holder = std::make_shared<DownloadProgress>();
  auto cancelled = run_on(rt, tarvo::deeplink::download_deeplink(url(fake, "/cancel"), holder));
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().message(), "cancelled");
  // A screen that let go before the start gets the same.
  auto gone =
      run_on(rt, tarvo::deeplink::download_deeplink(url(fake, "/gone"), std::weak_ptr<DownloadProgress>()));
  ASSERT_FALSE(gone);
  // The route would answer 404, so this message also shows that the cancellation is noticed before
  // the status is reported.
  EXPECT_EQ(gone.error().message(), "cancelled");
  EXPECT_EQ(open_temp_files(), before);
}

TEST(DeeplinkDownload, TheFileComesFirstAndNoRequestIsSentWithout) {
  tarvo::testing::isolate_from_proxies();
  support::Runtime rt;
  FakeService fake;
  serve(fake, "/small", 3000, false);
  support::testing::TempDir dir;
  platform::testing::FakeTempFiles files(dir.path());

  // The factory refuses first, and the server's empty request list then proves the order: file,
  // then request.
  files.failure = "no room for a temporary file";
  auto refused = run_on(rt, tarvo::deeplink::download_deeplink(url(fake, "/small"),
                                                               std::make_shared<DownloadProgress>(), files));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "no room for a temporary file");
  EXPECT_TRUE(fake.requests_to("/small").empty());

  files.failure.reset();
  auto got = run_on(rt, tarvo::deeplink::download_deeplink(url(fake, "/small"),
                                                           std::make_shared<DownloadProgress>(), files));
  ASSERT_TRUE(got) << got.error().one_line();
  // Takes over the descriptor, so it is closed even if a later assertion leaves the test.
  platform::UniqueFd file(*got);
  // One request for a file from the refused download and one from this one.
  EXPECT_EQ(files.asked, 2);
  EXPECT_EQ(fake.requests_to("/small").size(), 1u);
  auto bytes = platform::read_capped(file.get(), 3000);
  ASSERT_TRUE(bytes) << bytes.error().one_line();
  EXPECT_EQ(bytes->size(), 3000u);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // the file has no name in its folder
}
