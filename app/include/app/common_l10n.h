#pragma once
// The application's common message catalog (app/locales/common): texts of the common
// dialogs, lists and switches, the terms gate, favourites and the crash screen.

#include "l10n/local.h"

QUIL_L10N_MODULE(tarvo::common, app_common)
