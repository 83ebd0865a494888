#pragma once
// The placeholder document and view of the database and geological-model
// windows: the windows' real content belongs to their frames.
#include "platform/ui/ZrDocument.h"
#include "platform/ui/ZrView.h"

class CZoralDoc : public zr::ZrDocument {
    Q_OBJECT
public:
    explicit CZoralDoc(QObject* parent = nullptr) : zr::ZrDocument(parent) {}
};

class CZoralView : public zr::ZrView {
    Q_OBJECT
public:
    explicit CZoralView(QWidget* parent = nullptr) : zr::ZrView(parent) {}
};
