#pragma once
// The view of a document window: a widget that presents the document its
// child frame owns. The view only borrows the document.
#include <QPointer>
#include <QWidget>

#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrDocument.h"

namespace zr {

class ZrChildFrame;

class ZrView : public QWidget, public ZrCommandTarget {
    Q_OBJECT
public:
    explicit ZrView(QWidget* parent = nullptr);
    ~ZrView() override;

    // The document shown; null before the frame attaches one or after it is gone.
    ZrDocument* GetDocument() const { return m_document.data(); }
    void SetDocument(ZrDocument* document);
    // The child frame holding this view, or null.
    ZrChildFrame* GetParentFrame() const;

    // Called once after the frame has attached the document and before the
    // window is first shown; the default calls OnUpdate.
    virtual void OnInitialUpdate();
    // Called when the document changed; the default repaints.
    virtual void OnUpdate();

    // Commands routed to this view are refused while its document is busy.
    const void* CommandBusyKey() const override { return GetDocument(); }

private:
    QPointer<ZrDocument> m_document;
};

} // namespace zr
