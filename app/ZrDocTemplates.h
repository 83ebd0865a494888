#pragma once
// The five document kinds the program knows, registered at start-up in a
// fixed order: database, map, section map, 3-D map, geological model. They
// share one document string (name, file filter and extension).
#include <QString>
#include <vector>

#include "platform/ui/ZrChildFrame.h"

namespace zr {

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
