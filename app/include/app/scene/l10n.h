#pragma once
// The scene module's message catalog (app/locales/scene): imports, chart-import warnings
// and deep links.

#include "l10n/local.h"

QUIL_L10N_MODULE(tarvo::scene, app_scene)
