#pragma once
// One row of a dialog's form: a label that names the field (and focuses it
// on its mnemonic), the field, and optionally a button right of the field
// (a Browse button beside a file name).
#include "platform/text/ZrLanguage.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace zr::mapdlg {

// A field with a button right of it (a Browse button beside a file name),
// the field taking the width.
inline QHBoxLayout* FieldWithButton(QWidget* field, QWidget* button)
{
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(button);
    return row;
}

inline void AddFormRow(QFormLayout& form, QWidget* owner, const QString& text, QWidget* field,
                       QWidget* button = nullptr)
{
    auto* label = new QLabel(text, owner);
    label->setBuddy(field);
    if (!button) {
        form.addRow(label, field);
        return;
    }
    form.addRow(label, FieldWithButton(field, button));
}

// A read-only text row of a dialog that only shows values; the id is the
// field's control id, the texts its label in English and Chinese.
struct ReadOnlyRow {
    int id;
    const char* english;
    const char* chinese;
};

// Adds one read-only edit per row to `form`, in row order, writing them to
// `edits` (as many as there are rows); `setId` gives each its control id.
template <typename SetId>
void AddReadOnlyRows(QFormLayout& form, QWidget* owner, const ReadOnlyRow* rows, int count, QLineEdit** edits,
                     SetId setId)
{
    for (int i = 0; i < count; ++i) {
        auto* edit = new QLineEdit(owner);
        edit->setReadOnly(true);
        setId(edit, rows[i].id);
        AddFormRow(form, owner, IsEnglish() ? QString::fromUtf8(rows[i].english) : QString::fromUtf8(rows[i].chinese),
                   edit);
        edits[i] = edit;
    }
}

} // namespace zr::mapdlg
