/*
 * Gives each subscriber its own event queue in the context.
 */
#include "framework/input.h"

#include "framework/context.h"

namespace framework {

std::size_t register_input_subscriber() {
  auto& queues = get_context().input_events;
  queues.emplace_back();
  // The index is the subscriber's handle, so queues must never be removed or reordered.
  return queues.size() - 1;
}

std::vector<SubscriberEvent> take_input_events(std::size_t subscriber) {
  auto& queue = get_context().input_events.at(subscriber);
  std::vector<SubscriberEvent> out;
  // Swapping leaves this queue empty; other subscribers keep theirs.
  out.swap(queue);
  return out;
}

}  // namespace framework
