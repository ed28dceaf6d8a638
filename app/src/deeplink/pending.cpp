#include <mutex>

#include "app/deeplink.h"
#include "ui/file_slot.h"

namespace tarvo::deeplink {

namespace {
std::mutex lock;
std::optional<std::string> pending;
}  // namespace

void set_pending_deeplink(std::string link) {
  std::lock_guard guard(lock);
  pending = std::move(link);
}

std::optional<std::string> take_pending_deeplink() {
  std::lock_guard guard(lock);
  return std::exchange(pending, std::nullopt);
}

void set_pending_import(std::string path) { ui::return_file(kImportRequest, std::move(path)); }

}  // namespace tarvo::deeplink
