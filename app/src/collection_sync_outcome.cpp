/*
 * Reduces the outcome of a collection sync to the change the caller has to apply, and shows the
 * other cases to the user itself: refused charts in a dialog, an error as an error message.
 */
#include "app/collection_sync_outcome.h"

#include <string>
#include <utility>
#include <variant>

#include "l10n/local.h"
#include "ui/dialog.h"
#include "ui/message.h"

QUIL_L10N_MODULE(tarvo::client, app_client)

namespace tarvo {

std::optional<client::CollectionChanged> take_collection_change(client::CollectionSyncOutcome outcome) {
  if (auto* changed = std::get_if<client::CollectionChanged>(&outcome)) return std::move(*changed);
  if (const auto* refused = std::get_if<client::LocalChartsRefused>(&outcome)) {
    std::string names;
    for (const std::string& name : refused->names) {
      if (!names.empty()) names += ", ";
      names += name;
    }
    l10n::L10nArgs args;
    args.set("charts", names);
    ui::Dialog::simple(client::module_l10n().format("favorites-online-only", args).str()).show();
  } else if (const auto* error = std::get_if<support::Error>(&outcome)) {
    ui::show_error(*error);
  }
  // Reached by each outcome other than a change, including those that show nothing.
  return std::nullopt;
}

}  // namespace tarvo
