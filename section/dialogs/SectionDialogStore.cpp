// One place for how the section dialogs keep their inputs in the database's
// settings.
#include "section/dialogs/SectionDialogStore.h"

#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "section/dialogs/SectionLineInputs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

namespace zr::section {

// Looks up the root element first and the dialog's element below it. Without a store the element
// stays default-made, and Read, Write and Save test the store before they use it.
SectionDialogStore::SectionDialogStore(ZrDataBase* db, const char* root, const char* dialog, const char* prefix)
    : m_store(db ? db->GetXmlDBSetting() : nullptr), m_prefix(QString::fromLatin1(prefix))
{
    if (m_store)
        m_element = m_store->GetElement(m_store->GetRootElement(QString::fromLatin1(root)), QString::fromLatin1(dialog));
}

// Returns an empty string without a store, which the field readers treat like an empty value: the
// field keeps what it shows.
QString SectionDialogStore::Read(const char* key) const
{
    return m_store ? m_store->ReadElement(m_element, m_prefix + QString::fromLatin1(key)) : QString();
}

void SectionDialogStore::ReadText(const char* key, QLineEdit* edit) const
{
    if (const QString v = Read(key); !v.isEmpty())
        edit->setText(v);
}

// The value is an entry position, not its text, so the order of a list's entries must stay the
// same between runs.
void SectionDialogStore::ReadPosition(const char* key, QComboBox* list) const
{
    if (const QString v = Read(key); !v.isEmpty())
        ChooseEntry(list, zr::Atoi(v));
}

// A stored "0" is not empty and clears the tick, while an empty value leaves it alone. setChecked
// does not emit clicked, so handlers connected to that signal have to be called separately.
void SectionDialogStore::ReadCheck(const char* key, QCheckBox* box) const
{
    if (const QString v = Read(key); !v.isEmpty())
        box->setChecked(zr::Atoi(v) != 0);
}

void SectionDialogStore::ReadColor(const char* key, std::uint32_t& color) const
{
    bool ok = false;
    const long long v = Read(key).trimmed().toLongLong(&ok);
    // The range is tested on the 64-bit number before it is narrowed, so a negative or too large
    // text cannot wrap round into a valid colour. The text is decimal: "255" is 0x000000FF, pure
    // red in this byte order.
    if (ok && v >= 0 && v <= static_cast<long long>(zr::kNoColor))
        color = static_cast<std::uint32_t>(v);
}

void SectionDialogStore::ReadAxes(const AxisFields& fields) const
{
    ReadCheck("XLog", fields.xLog);
    ReadCheck("YLog", fields.yLog);
    ReadText("XLogBase", fields.xLogBase);
    ReadText("YLogBase", fields.yLogBase);
    ReadPosition("XAxisSet", fields.xAxisSet);
    ReadPosition("YAxisType", fields.yAxisType);
}

// Uses the same six keys as ReadAxes, and both sides have to change together. A list without a
// choice is stored as -1.
void SectionDialogStore::WriteAxes(const AxisFields& fields) const
{
    WriteNumber("XLog", fields.xLog->isChecked() ? 1 : 0);
    WriteNumber("YLog", fields.yLog->isChecked() ? 1 : 0);
    Write("XLogBase", fields.xLogBase->text());
    Write("YLogBase", fields.yLogBase->text());
    WriteNumber("XAxisSet", fields.xAxisSet->currentIndex());
    WriteNumber("YAxisType", fields.yAxisType->currentIndex());
}

// The variant's type selects the reader, so a new kind of field needs a branch here and in
// WriteFields.
void SectionDialogStore::ReadFields(const std::vector<Field>& fields) const
{
    for (const Field& f : fields) {
        if (auto* edit = std::get_if<QLineEdit*>(&f.value))
            ReadText(f.key, *edit);
        else if (auto* list = std::get_if<QComboBox*>(&f.value))
            ReadPosition(f.key, *list);
        else if (auto* box = std::get_if<QCheckBox*>(&f.value))
            ReadCheck(f.key, *box);
        else if (auto* color = std::get_if<std::uint32_t*>(&f.value))
            ReadColor(f.key, **color);
    }
}

// Reads the widgets at the moment of the call and does not save the file; Save is a separate step.
void SectionDialogStore::WriteFields(const std::vector<Field>& fields) const
{
    for (const Field& f : fields) {
        if (auto* edit = std::get_if<QLineEdit*>(&f.value))
            Write(f.key, (*edit)->text());
        else if (auto* list = std::get_if<QComboBox*>(&f.value))
            WriteNumber(f.key, (*list)->currentIndex());
        else if (auto* box = std::get_if<QCheckBox*>(&f.value))
            WriteNumber(f.key, (*box)->isChecked() ? 1 : 0);
        else if (auto* color = std::get_if<std::uint32_t*>(&f.value))
            Write(f.key, QString::number(**color));
    }
}

void SectionDialogStore::Write(const char* key, const QString& value) const
{
    if (m_store)
        m_store->WriteElement(m_element, m_prefix + QString::fromLatin1(key), value);
}

void SectionDialogStore::WriteNumber(const char* key, int value) const { Write(key, QString::number(value)); }

void SectionDialogStore::Save() const
{
    if (m_store)
        m_store->Save();
}

} // namespace zr::section
