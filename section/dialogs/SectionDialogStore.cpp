// One place for how the section dialogs keep their inputs in the database's
// settings.
#include "section/dialogs/SectionDialogStore.h"

#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/text/ZrText.h"
#include "section/dialogs/SectionLineInputs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QString>

namespace zr::section {

SectionDialogStore::SectionDialogStore(ZrDataBase* db, const char* root, const char* dialog, const char* prefix)
    : m_store(db ? db->GetXmlDBSetting() : nullptr), m_prefix(QString::fromLatin1(prefix))
{
    if (m_store)
        m_element = m_store->GetElement(m_store->GetRootElement(QString::fromLatin1(root)), QString::fromLatin1(dialog));
}

QString SectionDialogStore::Read(const char* key) const
{
    return m_store ? m_store->ReadElement(m_element, m_prefix + QString::fromLatin1(key)) : QString();
}

void SectionDialogStore::ReadText(const char* key, QLineEdit* edit) const
{
    if (const QString v = Read(key); !v.isEmpty())
        edit->setText(v);
}

void SectionDialogStore::ReadPosition(const char* key, QComboBox* list) const
{
    if (const QString v = Read(key); !v.isEmpty())
        ChooseEntry(list, zr::Atoi(v));
}

void SectionDialogStore::ReadCheck(const char* key, QCheckBox* box) const
{
    if (const QString v = Read(key); !v.isEmpty())
        box->setChecked(zr::Atoi(v) != 0);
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
