#pragma once
// The UI module's message catalog (engine/locales/ui).

#include "l10n/local.h"

QUIL_L10N_MODULE(quil::ui, engine_ui)
