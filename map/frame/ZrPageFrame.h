#pragma once
// The document window of a page (plan map, section or integrated map): a
// file window (ZrFileFrame: names, lock, backup, close, clone, rename,
// delete, save) whose document is a page document and whose widget is a
// page view.
#include "map/frame/ZrFileFrame.h"

class CMainFrame;

namespace zr {

class ZrPageDocument;
class ZrPageView;

class ZrPageFrame : public ZrFileFrame {
    Q_OBJECT
public:
    // The page window behind a document window; null for other windows.
    static ZrPageFrame* From(ZrChildFrame* frame);
    static const ZrPageFrame* From(const ZrChildFrame* frame);

    ZrPageDocument* GetPageDoc() const;
    ZrPageView* GetPageView() const;

protected:
    ZrPageFrame(CMainFrame& main, ZrDocKind kind, bool hasPageFile) : ZrFileFrame(main, kind, hasPageFile) {}
};

// Save (33076 on the toolbar): the active page window, whatever its kind.
ZrPageFrame* ActiveSavablePageFrame(const CMainFrame& main);

} // namespace zr
