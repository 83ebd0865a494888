#pragma once
// Every change of a page happens inside one of these (user-interface
// thread, RAII). Entering cancels the running render of every view of the
// document and waits for it (a few milliseconds: drawing checks the cancel
// flag at its progress points), and keeps new renders from starting while
// the scope lives; scopes nest. Leaving the outermost scope prepares the page
// for drawing (lazy caches brought up to date on this thread) and schedules
// one render of every view of the document.
namespace zr {

class ZrPageDocument;

class MapEditScope {
public:
    explicit MapEditScope(ZrPageDocument* doc);
    ~MapEditScope();
    MapEditScope(const MapEditScope&) = delete;
    MapEditScope& operator=(const MapEditScope&) = delete;

    // True while any scope of doc lives.
    static bool IsEditing(const ZrPageDocument* doc);

private:
    ZrPageDocument* m_doc;
};

} // namespace zr
