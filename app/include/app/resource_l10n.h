#pragma once
// The resource module's message catalog (app/locales/resource): the titles and
// introductions of the built-in story chapters.

#include "l10n/local.h"

QUIL_L10N_MODULE(tarvo::resource, app_resource)
