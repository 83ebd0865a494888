/*
 * Keeps one process-wide count of live guards per document address. A guard raises its document's
 * count when built and lowers it when destroyed, and the entry goes away at zero, so a key being
 * present is what means busy. The refuse calls ask that table first and show a message only when
 * they find an entry.
 */
#include "app/progress/ZrBusyGuard.h"
#include "platform/ui/ZrUiSeams.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QThread>

namespace {

// Guards per document. Only the UI thread marks documents busy and asks.
QHash<const void*, int>& BusyCounts()
{
    static QHash<const void*, int> counts;
    return counts;
}

void AssertUiThread()
{
    // With no application object there is no UI thread to compare with, so the check passes.
    Q_ASSERT_X(!QCoreApplication::instance()
                   || QThread::currentThread() == QCoreApplication::instance()->thread(),
               "ZrBusyGuard", "used outside the UI thread");
}

} // namespace

ZrBusyGuard::ZrBusyGuard(const void* doc)
    : m_doc(doc)
{
    AssertUiThread();
    if (m_doc)
        ++BusyCounts()[m_doc];
}

ZrBusyGuard::~ZrBusyGuard()
{
    AssertUiThread();
    if (!m_doc)
        return;
    auto& counts = BusyCounts();
    auto it = counts.find(m_doc);
    // Nested guards on one document count 1, 2, 1, 0, and only the last erases the entry; a
    // leftover zero would keep IsBusy and IsAnyBusy true.
    if (it != counts.end() && --it.value() <= 0)
        counts.erase(it);
}

bool ZrBusyGuard::IsBusy(const void* doc)
{
    AssertUiThread();
    return doc && BusyCounts().contains(doc);
}

bool ZrBusyGuard::IsAnyBusy()
{
    AssertUiThread();
    return !BusyCounts().isEmpty();
}

QString ZrBusyGuard::BusyMessage()
{
    return QStringLiteral("The document is busy, please wait for the current operation to finish.");
}

static QString ZrBusyGuardCaption()
{
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Tip!") : name;
}

bool ZrBusyGuard::RefuseIfBusy(const void* doc, QWidget* parent)
{
    if (!IsBusy(doc))
        return false;
    zr::ZrMessageBox::Warning(BusyMessage(), ZrBusyGuardCaption(), parent);
    return true;
}

bool ZrBusyGuard::RefuseIfAnyBusy(QWidget* parent)
{
    if (!IsAnyBusy())
        return false;
    zr::ZrMessageBox::Warning(BusyMessage(), ZrBusyGuardCaption(), parent);
    return true;
}
