/*
 * Test doubles that write down what the page asks of them, so that a test can check the calls and
 * their order afterwards. Groups append their names to a shared DrawLog, which has to outlive them
 * because destruction is logged too; the sink keeps its own list of texts. Both can also steer the
 * page, by reporting a cancel or a chosen extent.
 */
#pragma once
// A group that records what the page asks of it, for the page tests.
#include "map/model/CBaseGroup.h"
#include "map/model/MapProgress.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace zr::model::test {

struct DrawLog {
    QStringList drawn;
    QStringList destroyed;
};

class RecordingGroup : public CBaseGroup {
public:
    RecordingGroup(const QString& groupName, DrawLog* log, const QString& view = QStringLiteral("Data"))
        : m_log(log)
    {
        name = groupName;
        SetViewName(view);
    }
    ~RecordingGroup() override
    {
        if (m_log)
            m_log->destroyed << name;
    }

    bool DrawClipped(QPainter*, MapDrawContext*) override
    {
        if (m_log)
            m_log->drawn << name;
        return !cancelOnDraw;
    }
    D2DBox* GetMapExtent() override
    {
        if (!extent)
            return nullptr;
        // The caller gets a pointer into this group, refreshed from extent at each call; while
        // extent is unset the answer is null.
        pageExtent = *extent;
        return &pageExtent;
    }
    void Offset(double dx, double dy, bool force) override
    {
        offsets.push_back({dx, dy, force});
    }

    struct OffsetCall {
        double dx, dy;
        bool force;
    };
    bool cancelOnDraw = false;
    std::optional<D2DBox> extent;
    std::vector<OffsetCall> offsets;

private:
    DrawLog* m_log;
};

inline std::unique_ptr<RecordingGroup> MakeGroup(const QString& name, DrawLog* log,
                                                 const QString& view = QStringLiteral("Data"))
{
    return std::make_unique<RecordingGroup>(name, log, view);
}

// Records the calls of the page on the progress display; cancels from the
// given step on (0: never).
class RecordingSink : public ProgressSink {
public:
    void Begin(int delayMs) override { calls << QStringLiteral("begin %1").arg(delayMs); active = true; }
    bool Step(qint64 step, qint64 total) override
    {
        ++steps;
        calls << QStringLiteral("step %1/%2").arg(step).arg(total);
        // Counts calls, not the step argument: with cancelAtStep 3 the first two calls return true
        // and the third false. cancelled then stays set, even across a new Begin.
        if (cancelAtStep > 0 && steps >= cancelAtStep)
            cancelled = true;
        return !cancelled;
    }
    bool Cancelled() const override { return cancelled; }
    void End() override { calls << QStringLiteral("end"); active = false; }

    QStringList calls;
    int steps = 0;
    int cancelAtStep = 0;
    bool cancelled = false;
    bool active = false;
};

// Installs a sink for the life of the object.
class SinkInstaller {
public:
    explicit SinkInstaller(ProgressSink* sink) { SetGlobalProgressSink(sink); }
    // Clears the global sink rather than restoring an earlier one, so installers must not be
    // nested.
    ~SinkInstaller() { SetGlobalProgressSink(nullptr); }
};

} // namespace zr::model::test
