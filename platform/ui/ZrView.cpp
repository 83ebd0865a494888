/*
 * Finds the enclosing child frame by climbing the parent chain, since other widgets may sit
 * between, and turns a document change into a repaint that Qt queues and merges.
 */
#include "platform/ui/ZrView.h"

#include "platform/ui/ZrChildFrame.h"

namespace zr {

ZrView::ZrView(QWidget* parent) : QWidget(parent) {}

ZrView::~ZrView() = default;

void ZrView::SetDocument(ZrDocument* document)
{
    m_document = document;
}

ZrChildFrame* ZrView::GetParentFrame() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<ZrChildFrame*>(w))
            return frame;
    }
    return nullptr;
}

void ZrView::OnInitialUpdate()
{
    OnUpdate();
}

void ZrView::OnUpdate()
{
    update();
}

} // namespace zr
