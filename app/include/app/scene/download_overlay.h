#pragma once
// The full-screen overlay of a running download or look-up: the screen dimmed, a spinner
// (with the fraction when one is known), a status line and a cancel button, whose drawing
// records where the owner tests its touches. The deep-link overlays and the song scene's
// chart download draw through it with their own texts.

#include <string>

#include "ui/buttons.h"
#include "ui/ui.h"

namespace tarvo::scene {

void draw_download_overlay(ui::Ui& ui, float t, const std::string& status, std::string cancel_label,
                           ui::ShadowButton& cancel, ui::LoadingParams spinner);

}  // namespace tarvo::scene
