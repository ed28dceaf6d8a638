// The bold font check: the answer's judgement, the request, and the page installing what
// it brought.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/testing/ui_fixture.h"
#include "fixture.h"
#include "support/testing/temp_dir.h"
#include "support/sha256.h"

namespace hometest {
namespace {

using support::testing::read_file;

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

class BoldFont : public HomeTest {
 public:
  BoldFont() {
    path = (h.root_dir / "bold.ttf").string();
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // anything reads it.
    std::ofstream(path) << "the old font";
  }
  std::string path;
};

TEST_F(BoldFont, TheAnswerIsJudgedAndOnlyAFontReplacesTheFile) {
  const std::vector<std::uint8_t> font = tt::read_ui_font();
  struct Case {
    const char* name;
    int status;
    std::vector<std::uint8_t> body;
    std::optional<std::string> error;  // none: a success
    bool replaced;
  };
  // An error's text is built from the status and the body: the message inside a JSON error object,
  // or else the plain body as it stands.
  const std::vector<Case> cases = {
      {"not modified", 304, {}, std::nullopt, false},
      {"a new font", 200, font, std::nullopt, true},
      {"bytes that are no font", 200, bytes_of("<html>truncated"), "", false},
      {"an error object", 404, bytes_of(R"({"error":"no such font"})"), "request failed (404): no such font",
       false},
      {"a text", 500, bytes_of("upstream down"), "request failed (500): upstream down", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written again for each case, because the new font case replaces the file and the cases after
    // it expect the old text.
    std::ofstream(path) << "the old font";
    h.log.clear();
    auto result = home::take_bold_font_answer(c.status, c.body, path);
    if (c.error) {
      ASSERT_FALSE(result);
      // The wording is compared only where the case gives one.
      if (!c.error->empty()) {
        EXPECT_EQ(result.error().one_line(), *c.error);
      }
    } else {
      ASSERT_TRUE(result) << result.error().one_line();
    }
    if (c.replaced) {
      // There are two levels: the outer result tells success from failure, the inner optional
      // tells a new font from none. A 304 is a success with nothing inside.
      ASSERT_TRUE(*result);
      EXPECT_EQ((*result)->cksum, support::sha256_hex(font));
      // The received bytes must reach the file unchanged, the same bytes that the checksum was
      // taken over.
      EXPECT_EQ(read_file(path), std::string(font.begin(), font.end()));
      EXPECT_TRUE(h.log.contains(tarvo_log::Level::Info, "downloading new bold font"));
    } else {
      EXPECT_EQ(read_file(path), "the old font");
      if (c.status == 304) {
        EXPECT_FALSE(*result);
        EXPECT_TRUE(h.log.contains(tarvo_log::Level::Info, "bold font not modified"));
      }
    }
  }
}

TEST_F(BoldFont, TheCheckSendsTheChecksumAndThePageInstallsTheNewFont) {
  const std::vector<std::uint8_t> font = tt::read_ui_font();
  api.route("GET", "/tarvo-api/font-bold",
            tt::FakeAnswer(200, std::string(font.begin(), font.end()), "font/ttf"));
  // The font slots outlive a page, so they are reset before the test, to make the checksum below
  // this page's doing, and again at the end for the tests that follow.
  tarvo::page::reset_font_slots_for_tests();
  home::StartupJobs jobs;
  jobs.font.emplace(home::fetch_bold_font("abc", path));
  build(dest.all(), std::move(jobs));
  // The slot empties once the page has taken the result, and the new font is in place by then.
  ASSERT_TRUE(frames_until([&] { return !page->font_task; }));
  EXPECT_EQ(tarvo::page::bold_font_cksum(), support::sha256_hex(font));
  EXPECT_TRUE(h.log.contains(tarvo_log::Level::Info, "new bold font"));

  // Run as a bare task without a page, since only the request matters here: with no checksum the
  // cksum parameter is left out altogether, not sent empty.
  engine::Task<home::FontResult> plain(home::fetch_bold_font(std::nullopt, path));
  ASSERT_TRUE(h.wait_until([&] { return plain.peek()->has_value(); }));
  const auto sent = api.requests_to("/tarvo-api/font-bold");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].query, "cksum=abc&new_bold_font=true");
  EXPECT_EQ(sent[1].query, "new_bold_font=true");
  tarvo::page::reset_font_slots_for_tests();
}

}  // namespace
}  // namespace hometest
