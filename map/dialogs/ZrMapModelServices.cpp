#include "map/dialogs/ZrMapModelServices.h"

#include "app/ZrAppPaths.h"
#include "app/progress/ZrGlobalProgress.h"
#include "map/items/CContour.h"
#include "map/items/ItemsFeedback.h"
#include "map/items/MapItemTypes.h"
#include "map/model/MapProgress.h"
#include "map/model/PaperTables.h"
#include "platform/ui/ZrUiSeams.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <utility>

namespace zr {

namespace {

// The model's progress calls go to the program's delayed global display, so
// loading or drawing a large page shows the same window and Cancel button as
// every other long task.
class GlobalProgressBridge final : public model::ProgressSink {
public:
    void Begin(int delayMs) override
    {
        m_cancelled = false;
        ::BeginGlobalProgress(delayMs);
    }
    bool Step(qint64 step, qint64 total) override
    {
        if (m_cancelled)
            return false;
        // The display counts in int: scale long counts down to a percentage.
        int i = 0;
        int n = 100;
        if (total > 0) {
            const qint64 clamped = step < 0 ? 0 : (step > total ? total : step);
            i = static_cast<int>(clamped * 100 / total);
        }
        m_cancelled = ::StepGlobalProgress(i, n) == 0;
        return !m_cancelled;
    }
    bool Cancelled() const override { return m_cancelled; }
    void End() override { ::EndGlobalProgress(); }
    void SetTitle(const QString& title) override { ::SetGlobalProgressTitle(title); }

private:
    bool m_cancelled = false;
};

} // namespace

void InstallMapModelServices()
{
    model::SetMapProgramFolder(ZrAppPaths::ProgramFolder());
    model::SetMapUserFolder(ZrAppPaths::UserConfigFolder());
    model::SetPaperMessageSink([](const QString& text, const QString& caption) {
        ZrMessageBox::Warning(text, caption.isEmpty() ? QStringLiteral("Tip!") : caption);
    });
    static GlobalProgressBridge bridge;
    model::SetGlobalProgressSink(&bridge);
    // The item library's long steps (tracing and labelling contours, reading
    // grids) show the same display. It belongs to the user-interface thread:
    // the same steps run on a worker report to that worker's own dialog.
    const auto onUiThread = [] { return QCoreApplication::instance()
                                        && QThread::currentThread() == QCoreApplication::instance()->thread(); };
    items::ProgressHooks hooks;
    hooks.setTitle = [onUiThread](const QString& title) {
        if (onUiThread())
            model::SetGlobalProgressTitle(title);
    };
    hooks.begin = [onUiThread](int delayMs) {
        if (onUiThread())
            model::BeginGlobalProgress(delayMs);
    };
    hooks.step = [onUiThread](int i, int n) { return !onUiThread() || model::StepGlobalProgress(i, n); };
    hooks.end = [onUiThread] {
        if (onUiThread())
            model::EndGlobalProgress();
    };
    items::SetProgressHooks(std::move(hooks));
    // Layers of the item library must be known before the first map is read.
    items::RegisterMapItemGroupTypes();
}

} // namespace zr
