#pragma once
// The UI module's message catalog (ui/locales/toolkit).

#include "l10n/local.h"

QUIL_L10N_MODULE(ui, ui_toolkit)
