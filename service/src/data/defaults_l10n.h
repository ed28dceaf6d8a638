#pragma once
// The catalog of the built-in records' texts (service/locales/defaults): the default
// character's name and introduction, the first favourites folder's name.

#include "l10n/local.h"

QUIL_L10N_MODULE(tarvo::data, service_defaults)
