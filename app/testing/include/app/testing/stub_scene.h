#pragma once
// A scene that does nothing, for tests that only hand scenes on (a card's song scene, a
// page's profile scene) and look at which one arrived.

#include <optional>

#include "play/scene/scene.h"

namespace tarvo::testing {

class StubScene final : public quil::scene::Scene {
 public:
  support::Result<void> enter(quil::TimeManager&, std::optional<framework::RenderTarget>) override {
    return {};
  }
  support::Result<void> update(quil::TimeManager&) override { return {}; }
  support::Result<void> render(quil::TimeManager&, quil::ui::Ui&) override { return {}; }
  quil::scene::NextScene next_scene(quil::TimeManager&) override { return quil::scene::next::None{}; }
};

}  // namespace tarvo::testing
