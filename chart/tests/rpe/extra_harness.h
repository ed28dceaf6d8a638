// The headless setting of the extras tests: files in memory, a runtime for their reads,
// frame tasks polled as the window thread would, and a builder that records what it is
// handed instead of making GL objects.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chart/core/video.h"
#include "engine/fs.h"
#include "chart/parse/extra.h"
#include "support/frame_task.h"
#include "support/runtime.h"
#include "engine/testing/memory_fs.h"

namespace extra_test {

using engine::testing::MemoryFs;

using engine::testing::run_frames;

// What the recording builder was handed. Videos also go into the extras, without a
// decoder, so the chart's link check sees them.
struct Built {
  std::vector<chart::parse::EffectSpec> effects;
  std::vector<chart::parse::VideoSpec> videos;
};

inline chart::parse::ExtraBuilder recording(std::shared_ptr<Built> built) {
  chart::parse::ExtraBuilder b;
  b.effect = [built](chart::parse::EffectSpec spec, chart::core::ChartExtra&) -> support::Result<void> {
    built->effects.push_back(std::move(spec));
    return {};
  };
  b.video = [built](chart::parse::VideoSpec spec, chart::core::ChartExtra& out) -> support::Result<void> {
    out.videos.emplace_back(nullptr, spec.attach, spec.path);
    built->videos.push_back(std::move(spec));
    return {};
  };
  return b;
}

}  // namespace extra_test
