// NOT DONE: stub bodies so the song scene links against the header.
#include "app/scene/song/export.h"

namespace tarvo::scene {

support::Result<void> export_chart(const std::string&, int) { return support::fail("export_chart not done"); }

void run_chart_export(std::string, ExportTarget, support::Sender<ExportOutcome> done) {
  (void)done.send(support::fail("run_chart_export not done"));
}

support::Receiver<ExportOutcome> start_chart_export(std::string local_path, ExportTarget target) {
  auto [tx, rx] = support::channel<ExportOutcome>();
  run_chart_export(std::move(local_path), std::move(target), std::move(tx));
  return std::move(rx);
}

std::optional<ExportOutcome> poll_chart_export(support::Receiver<ExportOutcome>&) {
  return ExportOutcome(support::fail("poll_chart_export not done"));
}

}  // namespace tarvo::scene
