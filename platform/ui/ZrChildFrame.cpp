/*
 * Ties a document and its view to one MDI window and decides what closing that window means. The
 * document and the view can be set in either order, as each setter pairs the new part with the one
 * already there. The close box goes straight to closeEvent, which may only hide the window, while
 * CloseFrame makes its own checks first and then reaches closeEvent with m_closing set.
 */
#include "platform/ui/ZrChildFrame.h"

#include <QCloseEvent>

#include "platform/ui/ZrDocument.h"
#include "platform/ui/ZrView.h"

namespace zr {

ZrChildFrame::ZrChildFrame(ZrDocKind kind, QWidget* parent)
    : QMdiSubWindow(parent), m_kind(kind), m_category(CategoryOf(kind))
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_hideOnClose = kind == ZrDocKind::Database || kind == ZrDocKind::Scene3D
                    || kind == ZrDocKind::GeoModel;
}

ZrChildFrame::~ZrChildFrame()
{
    // The view goes before the document it borrows.
    if (QWidget* view = widget()) {
        // setWidget(nullptr) only detaches the view without deleting it, so it is deleted by hand
        // while the document still exists.
        setWidget(nullptr);
        delete view;
    }
    m_document.reset();
}

QString ZrChildFrame::CategoryOf(ZrDocKind kind)
{
    switch (kind) {
    case ZrDocKind::Database: return QStringLiteral("Database");
    case ZrDocKind::Map: return QStringLiteral("Map");
    case ZrDocKind::Section: return QStringLiteral("Section Map");
    case ZrDocKind::Scene3D: return QStringLiteral("3D Map");
    case ZrDocKind::GeoModel: return QStringLiteral("Implicit 3D Model");
    case ZrDocKind::None: break;
    }
    return QString();
}

void ZrChildFrame::SetDocument(std::unique_ptr<ZrDocument> document)
{
    m_document = std::move(document);
    if (ZrView* view = GetActiveView())
        view->SetDocument(m_document.get());
}

void ZrChildFrame::SetView(ZrView* view)
{
    setWidget(view);
    if (view)
        view->SetDocument(m_document.get());
}

ZrView* ZrChildFrame::GetActiveView() const
{
    return qobject_cast<ZrView*>(widget());
}

QString ZrChildFrame::GetFilePath() const
{
    return m_document ? m_document->GetPathName() : QString();
}

void ZrChildFrame::SetTreeImage(int image)
{
    if (image == m_treeImage)
        return;
    m_treeImage = image;
    emit treeImageChanged(image);
}

bool ZrChildFrame::CloseFrame(bool force)
{
    // Checked even when forced: `force` skips only the save question.
    if (m_document && m_document->RefuseIfBusy(this))
        return false;
    if (!force && m_document && !m_document->SaveModified())
        return false;
    if (m_document)
        m_document->OnCloseDocument();
    // Tells closeEvent that the checks are done, so it neither asks a second time nor hides a
    // window that hides on close.
    m_closing = true;
    const bool closed = close();
    if (!closed)
        m_closing = false;
    return closed;
}

void ZrChildFrame::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    if (m_document && m_document->RefuseIfBusy(this)) {
        event->ignore();
        return;
    }
    // Neither SaveModified nor OnCloseDocument runs on this path, so the document stays open, with
    // any unsaved changes, behind the hidden window.
    if (m_hideOnClose) {
        event->ignore();
        hide();
        SetTreeImage(kTreeImageHidden);
        return;
    }
    if (m_document && !m_document->SaveModified()) {
        event->ignore();
        return;
    }
    if (m_document)
        m_document->OnCloseDocument();
    QMdiSubWindow::closeEvent(event);
}

} // namespace zr
