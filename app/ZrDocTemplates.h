#pragma once
// The five document kinds the program knows, registered at start-up in a
// fixed order: database, map, section map, 3-D map, geological model. They
// share one document string (name, file filter and extension).
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ZrChildFrame.h"

class CMainFrame;

namespace zr {

class ZrDocument;

struct ZrDocTemplate {
    ZrDocKind kind;
    QString documentClass;
    QString frameClass;
    QString viewClass;
    // The shared document string, "\n"-separated: window title, document
    // name, new-file name, filter name, filter extension, file-type id and
    // file-type name.
    QString docString;

    // One field of the document string (0..6), empty when absent.
    QString DocStringField(int index) const;
    QString DocName() const { return DocStringField(1); }
    QString FilterName() const { return DocStringField(3); }
    QString FilterExtension() const { return DocStringField(4); }
};

class ZrDocTemplates {
public:
    // Makes the window of a kind for a document it is given (`frameKind`
    // tells the windows of one kind apart, e.g. kMapFrameMap and
    // kMapFrameGrid); null when the document is not of the kind.
    using FrameMaker = std::function<ZrChildFrame*(CMainFrame&, std::unique_ptr<ZrDocument>, int frameKind)>;
    // The windows of a kind install their maker once per process.
    static void SetFrameMaker(ZrDocKind kind, FrameMaker maker);
    static bool HasFrameMaker(ZrDocKind kind);
    // The window of `kind` for `document`, shown and activated; null
    // without a maker or when the maker refused the document.
    static ZrChildFrame* CreateFrame(ZrDocKind kind, CMainFrame& main, std::unique_ptr<ZrDocument> document,
                                     int frameKind);

    // The shared document string of the five kinds.
    static QString SharedDocString();

    // Registers the five kinds in order; false when one could not be made.
    bool RegisterAll();
    bool Register(ZrDocTemplate templ);
    const std::vector<ZrDocTemplate>& All() const { return m_templates; }
    // The template of a kind, null before it is registered.
    const ZrDocTemplate* Find(ZrDocKind kind) const;

private:
    std::vector<ZrDocTemplate> m_templates;
};

} // namespace zr
