#pragma once
// The services' message catalog (ui/locales/services): the text-input dialog and the notices.

#include "l10n/local.h"

QUIL_L10N_MODULE(ui, ui_services)
