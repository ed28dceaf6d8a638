// FFmpeg's messages reach the program's log under their own target, the known harmless
// warning at DEBUG with the rest of the chatter, other warnings and errors at WARN.

#include <gtest/gtest.h>

#include "log/log.h"
#include "video/ffmpeg.h"
#include "video/log.h"

namespace {

using tarvo_log::Level;

TEST(FfmpegLog, MessagesGoToTheLogAtTheirLevels) {
  struct Case {
    int av_level;
    const char* text;
    Level level;
  };
  const Case cases[] = {
      {AV_LOG_WARNING, "Could not update timestamps for discarded samples.", Level::Debug},
      {AV_LOG_WARNING, "Estimating duration from bitrate, this may be inaccurate", Level::Warn},
      {AV_LOG_ERROR, "Invalid data found when processing input", Level::Warn},
      {AV_LOG_INFO, "Stream #0:0: Audio: vorbis", Level::Debug},
      {AV_LOG_VERBOSE, "probing", Level::Debug},
  };
  video::route_ffmpeg_log();
  const int before = av_log_get_level();
  av_log_set_level(AV_LOG_VERBOSE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(video::ffmpeg_log_level(c.av_level, c.text), c.level);
    tarvo_log::LogCapture capture;
    av_log(nullptr, c.av_level, "%s\n", c.text);
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, c.level);
    EXPECT_EQ(records[0].target, "ffmpeg");
    EXPECT_EQ(records[0].message, c.text);  // the line feed dropped
  }
  // FFmpeg's own level still silences what lies above it.
  av_log_set_level(AV_LOG_QUIET);
  tarvo_log::LogCapture quiet;
  av_log(nullptr, AV_LOG_ERROR, "not shown\n");
  EXPECT_TRUE(quiet.records().empty());
  av_log_set_level(before);
}

}  // namespace
