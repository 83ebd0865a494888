/*
 * Pushes a wait cursor onto Qt's override stack and pops it on destruction; m_set keeps the two
 * calls paired.
 */
#include "platform/ui/ZrWaitCursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace zr {

ZrWaitCursor::ZrWaitCursor() : m_set(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
{
    if (m_set)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

ZrWaitCursor::~ZrWaitCursor()
{
    if (m_set)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace zr
