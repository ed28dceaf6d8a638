/*
 * Checks the FFmpeg wrappers against real library calls: error values and their texts, reading and
 * decoding a short WAV file from memory, refusal of sources by protocol, and copying picture
 * planes out of padded frames. In the decoding test, packets flow from the format context to the
 * decoder, and frames come back until it wants more input. Calls return a result that is true when
 * the call worked, and some hold a second bool saying whether anything was delivered, so the tests
 * check both levels.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "video/avformat.h"
#include "video/codec.h"
#include "video/error.h"
#include "video/frame.h"

using video::AVError;

TEST(AVErrorTexts, CodesAndDisplays) {
  // On Linux -11 is AVERROR(EAGAIN); it and AVERROR_EOF get kinds of their own, while -2 below
  // keeps its number and the system's text.
  EXPECT_EQ(AVError::from_code(-11).kind(), AVError::Kind::TryAgain);
  EXPECT_EQ(AVError::from_code(AVERROR_EOF).kind(), AVError::Kind::EndOfFile);
  const AVError enoent = AVError::from_code(-2);
  EXPECT_EQ(enoent, AVError::ffmpeg(-2, "No such file or directory"));

  struct Case {
    AVError error;
    const char* text;
  };
  const Case cases[] = {
      {AVError::alloc_failed(), "failed to allocate"},
      {AVError::no_video_stream(), "no video stream found"},
      {AVError::try_again(), "try again"},
      {AVError::decoder_not_found(27), "decoder not found for codec id 27"},
      {AVError::end_of_file(), "end of file"},
      {AVError::ffmpeg(-1, std::nullopt), "AVError #-1: None"},
      {enoent, "AVError #-2: Some(\"No such file or directory\")"},
      {AVError::ffmpeg(-5, "say \"hi\""), "AVError #-5: Some(\"say \\\"hi\\\"\")"},
      {AVError::io("disk on fire"), "IO error: disk on fire"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.display(), c.text);
    // The general error value must carry the same text as display().
    EXPECT_EQ(c.error.to_error().message(), c.text);
  }
}

TEST(Demuxing, EndOfInputIsFalseButDecoderEndIsAnError) {
  std::ifstream in(std::string(TARVO_TEST_DATA) + "/short.wav", std::ios::binary);
  ASSERT_TRUE(in);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};

  auto input = video::FormatContext::create();
  ASSERT_TRUE(input);
  ASSERT_TRUE(input->open_memory(bytes));
  ASSERT_TRUE(input->find_stream_info());
  const auto streams = input->streams();
  ASSERT_EQ(streams.size(), 1u);
  auto codec = video::find_decoder(streams[0].codec_id());
  ASSERT_TRUE(codec);
  auto decoder = video::CodecContext::create(*codec, streams[0].parameters(), {});
  ASSERT_TRUE(decoder);
  auto packet = video::Packet::create();
  auto frame = video::Frame::create();
  ASSERT_TRUE(packet && frame);

  // Nothing sent yet: the decoder wants input.
  auto none = decoder->receive_frame(*frame);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  int samples = 0;
  for (;;) {
    auto read = input->read_frame(*packet);
    ASSERT_TRUE(read) << read.error().display();
    if (!*read) break;
    ASSERT_TRUE(decoder->send_packet(&*packet));
    // The same packet is filled again by the next read, so its data is released first.
    packet->unref();
    // One packet may yield several frames, so the decoder is drained before the next send. A false
    // value inside a successful result ends the loop.
    while (auto got = decoder->receive_frame(*frame)) {
      if (!*got) break;
      samples += (*frame)->nb_samples;
    }
  }
  EXPECT_EQ(samples, 800);
  // Past the last packet reading still answers false.
  auto again = input->read_frame(*packet);
  ASSERT_TRUE(again);
  EXPECT_FALSE(*again);

  // A null packet starts the drain: with no frames left, the decoder now reports end of file as an
  // error, not the false that means it wants input.
  ASSERT_TRUE(decoder->send_packet(nullptr));
  auto end = decoder->receive_frame(*frame);
  ASSERT_FALSE(end);
  ASSERT_NE(video::av_error(end.error()), nullptr);
  EXPECT_EQ(video::av_error(end.error())->kind(), AVError::Kind::EndOfFile);
}

TEST(Demuxing, OpensOnlyWhitelistedSources) {
  // A path that names a protocol other than file is still read as a file name.
  auto input = video::FormatContext::create();
  ASSERT_TRUE(input);
  auto opened = input->open_input("http://127.0.0.1:9/x.mp3");
  ASSERT_FALSE(opened);
  ASSERT_NE(video::av_error(opened.error()), nullptr);
  // ENOENT shows that the text was looked up as a local path; a refused connection would give
  // another code.
  EXPECT_EQ(video::av_error(opened.error())->code(), AVERROR(ENOENT));

  // Memory sources may name no protocol at all.
  const std::string playlist = "#EXTM3U\n#EXTINF:1.0,\nfile:" + std::string(TARVO_TEST_DATA) + "/short.wav\n";
  auto memory = video::FormatContext::create();
  ASSERT_TRUE(memory);
  EXPECT_FALSE(memory->open_memory({playlist.begin(), playlist.end()}, video::Containers::Media));
}

TEST(Frames, PlaneCopiesTakeRowsWithoutPadding) {
  auto frame = video::Frame::create();
  ASSERT_TRUE(frame);
  (*frame)->width = 101;
  (*frame)->height = 75;
  (*frame)->format = AV_PIX_FMT_YUV420P;
  // The buffer's size follows from width, height and format, so all three are set beforehand.
  ASSERT_TRUE(frame->get_buffer());
  ASSERT_GT((*frame)->linesize[0], 101);  // padded rows
  for (int y = 0; y < 75; ++y) (*frame)->data[0][y * (*frame)->linesize[0]] = static_cast<std::uint8_t>(y);
  // The three stale bytes must be replaced, not appended to.
  std::vector<std::uint8_t> luma{1, 2, 3};
  frame->copy_plane(0, luma);
  ASSERT_EQ(luma.size(), 101u * 75u);
  // Row 74 starts at 101 * 74 = 7474 once the padding is gone, and its first byte was set to 74.
  EXPECT_EQ(luma[101 * 74], 74);
  std::vector<std::uint8_t> chroma;
  frame->copy_half_plane(1, chroma);
  // Odd sides round up when halved: 101 gives 51 and 75 gives 38.
  EXPECT_EQ(chroma.size(), 51u * 38u);
}
