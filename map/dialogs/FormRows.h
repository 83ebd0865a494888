#pragma once
// One row of a dialog's form: a label that names the field (and focuses it
// on its mnemonic), the field, and optionally a button right of the field
// (a Browse button beside a file name).
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace zr::mapdlg {

inline void AddFormRow(QFormLayout& form, QWidget* owner, const QString& text, QWidget* field,
                       QWidget* button = nullptr)
{
    auto* label = new QLabel(text, owner);
    label->setBuddy(field);
    if (!button) {
        form.addRow(label, field);
        return;
    }
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(button);
    form.addRow(label, row);
}

} // namespace zr::mapdlg
