/*
 * Turns timed spans, given in any order, into one keyframe animation. The spans are sorted,
 * overlaps are clipped in one forward pass, and a second pass emits keyframes, where an
 * interpolating span starts from the value the previous keyframe left.
 */
#include "engine/parse/pec/events.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log.h"

namespace quil::parse {

namespace {

// A strict weak order on times with every NaN after every number.
bool nan_last_less(double a, double b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

}  // namespace

support::Result<core::AnimFloat> pec_spans_to_anim(std::vector<PecSpan> spans,
                                                   std::string_view name) {
    // Equal ends fall back to the start, so a span from 2 to 4 comes before an instant one at 4.
    // Spans equal in both keep their input order.
    std::stable_sort(spans.begin(), spans.end(), [](const PecSpan& a, const PecSpan& b) {
        if (nan_last_less(a.end, b.end)) return true;
        if (nan_last_less(b.end, a.end)) return false;
        return nan_last_less(a.start, b.start);
    });

    double prev_start = 0.0;
    double prev_end = -std::numeric_limits<double>::infinity();
    for (PecSpan& s : spans) {
        // Spans 0 to 4 and 2 to 6 become 0 to 4 and 4 to 6. A span 1 to 4 after 0 to 4 collapses
        // to an instant at 4.
        if (prev_end > s.start) {
            QUIL_WARN("quil::parse::pec",
                      "Overlap detected in {} events: [{}, {}) and [{}, {}). Clipping the last "
                      "one to [{}, {})",
                      name, prev_start, prev_end, s.start, s.end, prev_end, s.end);
            s.start = prev_end;
        }
        prev_start = s.start;
        prev_end = s.end;
    }

    if (spans.empty()) return core::AnimFloat();
    std::vector<core::Keyframe<float>> keyframes;
    keyframes.reserve(2 * spans.size());
    for (const PecSpan& s : spans) {
        if (s.start == s.end) {
            keyframes.emplace_back(s.start, s.value, core::Easing::Stay);
        } else if (keyframes.empty()) {
            // Only an instant span can come first, as there is no earlier value to start from.
            return support::failf(
                "failed to parse {} events: interpolating event found before a concrete value "
                "appears",
                name);
        } else {
            const float from = keyframes.back().value;
            keyframes.emplace_back(s.start, from, s.easing);
            keyframes.emplace_back(s.end, s.value, core::Easing::Stay);
        }
    }
    return core::AnimFloat(std::move(keyframes));
}

}  // namespace quil::parse
