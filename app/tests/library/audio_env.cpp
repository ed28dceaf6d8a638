// A click in these tests never opens a sound device.
#include "ui/testing/ui_audio.h"

namespace {
const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();
}  // namespace
