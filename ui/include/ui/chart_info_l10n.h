#pragma once
// The chart-info editor's message catalog (ui/locales/chart_info).

#include "l10n/local.h"

QUIL_L10N_MODULE(ui::chart_info, ui_chart_info)
