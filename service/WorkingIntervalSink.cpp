/*
 * Unrolls a run into single Add calls, week by week, for sinks without their own AddRun.
 */
#include "service/WorkingIntervalSink.h"

namespace workcal {

void CIntervalSink::AddRun(const IntervalRun& run) {
    for (std::int64_t w = 0; w < run.weeks; ++w) {
        for (int i = 0; i < run.count; ++i) {
            Add(run.Start(w, i), run.End(w, i));
        }
    }
}

}  // namespace workcal
