#pragma once
// A scene that does nothing, for tests that only hand scenes on (a card's song scene, a
// page's profile scene) and look at which one arrived.

#include <optional>

#include "play/scene/scene.h"

namespace tarvo::testing {

class StubScene final : public play::scene::Scene {
 public:
  support::Result<void> enter(engine::TimeManager&, std::optional<framework::RenderTarget>) override {
    return {};
  }
  support::Result<void> update(engine::TimeManager&) override { return {}; }
  support::Result<void> render(engine::TimeManager&, ui::Ui&) override { return {}; }
  play::scene::NextScene next_scene(engine::TimeManager&) override { return play::scene::next::None{}; }
};

}  // namespace tarvo::testing
