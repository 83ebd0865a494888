/*
 * Keeps one process-wide pointer to a progress sink and forwards the progress calls to it; while
 * it is null, reports and titles are dropped, a step answers "go on" and the cancel query answers
 * no.
 */
#include "MapProgress.h"

namespace zr::model {

namespace {
ProgressSink* g_sink = nullptr;
}

void SetGlobalProgressSink(ProgressSink* sink) { g_sink = sink; }
ProgressSink* GlobalProgressSink() { return g_sink; }

void BeginGlobalProgress(int delayMs)
{
    if (g_sink)
        g_sink->Begin(delayMs);
}

bool StepGlobalProgress(qint64 step, qint64 total) { return !g_sink || g_sink->Step(step, total); }

bool GlobalProgressCancelled() { return g_sink && g_sink->Cancelled(); }

void EndGlobalProgress()
{
    if (g_sink)
        g_sink->End();
}

void SetGlobalProgressTitle(const QString& title)
{
    if (g_sink)
        g_sink->SetTitle(title);
}

} // namespace zr::model
