#pragma once
// A whole chart folder for the conversion: two lines sharing a texture (the second the
// child of the first, with a bezier move), a three-frame gif line, notes with a custom
// hit sound, and an extra.json with a preset effect and a video attached to line 1.

#include <string>

#include "rpe/rpe_harness.h"

namespace rpetest {

// Line 0 runs at speed 10 from 0 s to 4 s; its notes stand at 6, 7 and 8 s, so the chart
// ends at 9 s.
inline std::string fixture_chart() {
  const std::string boom = R"(,"hitsound":"boom.wav")";
  const std::string a =
      line(R"(,"eventLayers":[{"speedEvents":[)" + event(0, 4, "10", "10") + R"(]}],"notes":[)" +
               note(6, 1, boom) + "," + note(7, 3, boom) + "," + note(8) + "]",
           "a", "t.png");
  const std::string b =
      line(R"(,"father":0,"eventLayers":[{"moveXEvents":[)" +
               event(0, 2, "0", "675", R"(,"bezier":1,"bezierPoints":[0.25,0.1,0.25,1.0])") + "]}]",
           "b", "t.png");
  const std::string c = line(R"(,"extended":{"gifEvents":[]})", "c", "g.gif");
  return chart_text(a + "," + b + "," + c);
}

inline const char* fixture_extra() {
  return R"({"bpm":60,"effects":[{"start":[0,0,1],"end":[4,0,1],"shader":"vignette"}],)"
         R"("videos":[{"path":"bg.mkv","attach":{"line":1}}]})";
}

// The chart's files; the video's bytes are the caller's.
inline void put_fixture_files(MemoryFs& fs, engine::fs::Bytes video) {
  fs.put("t.png", png(8, 4));
  fs.put("g.gif", gif(3));
  fs.put("boom.wav", wav(480));
  fs.put("bg.mkv", std::move(video));
  const std::string extra = fixture_extra();
  fs.put("extra.json", {extra.begin(), extra.end()});
}

}  // namespace rpetest
