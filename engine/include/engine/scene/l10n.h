#pragma once
// The scene module's message catalog (engine/locales/scene).

#include "l10n/local.h"

QUIL_L10N_MODULE(quil::scene, engine_scene)
