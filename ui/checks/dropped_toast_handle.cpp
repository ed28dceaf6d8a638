// Compiled at configure time, twice: as it stands it must compile, and with
// TARVO_DROP_TOAST_HANDLE it must not, because a toast handle dropped where it is made
// ends the toast at the next frame, before the player can read it.
#include "ui/message.h"

namespace ui {

void notify_saved(bool early_end) {
  if (!early_end) {
    post_message("saved", 2.0f, MessageKind::Ok);
    return;
  }
#ifdef TARVO_DROP_TOAST_HANDLE
  show_message("saving", 2.0f, MessageKind::Info);
#else
  MessageHandle kept = show_message("saving", 2.0f, MessageKind::Info);
  kept.reset();
#endif
}

}  // namespace ui
