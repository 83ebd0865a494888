/*
 * Supplies the pieces a coordinate dialog is put together from. The names from CurrentLineColumns
 * fill the boxes of MakeColumnList, and LastNamed or CoordSettings::Position turns a known name or
 * a stored text into a position in such a list. CoordSettings looks its element up anew for each
 * read and write; Save is the separate step that asks for the file to be written.
 */
#include "coords/tools/ZrCoordDialogSupport.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include "coords/chooser/ZrCoordSystemChooser.h"
#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/geodesy/CommTools.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrLanguage.h"

namespace zr::coords {

QString Tr(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

QStringList CurrentLineColumns(ZrDataBase& db)
{
    QStringList names;
    ZrLine* line = db.GetCurLine();
    if (!line)
        return names;
    for (int c = 0; c < line->GetChannelCount(); ++c) {
        ZrChannel* channel = line->GetChannel(c);
        // Where the line has no channel object the database's name stands in, so that a position
        // in the list stays equal to the column index.
        names << (channel ? channel->GetChannelName() : db.GetChannelName(c));
    }
    return names;
}

int LastNamed(const QStringList& names, const QString& name)
{
    // Searched from the end so that the later of two equal names wins: "X" in {"X", "Y", "x"}
    // gives 2.
    for (int i = static_cast<int>(names.size()) - 1; i >= 0; --i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

CoordSettings::CoordSettings(ZrDataBase& db, const QString& element) : m_db(db), m_element(element) {}

QString CoordSettings::Read(const QString& key) const
{
    CXMLSetting* xml = m_db.GetXmlDBSetting();
    return xml->ReadElement(xml->GetElement(xml->GetRootElement(QStringLiteral("Coordinate")), m_element), key);
}

void CoordSettings::Write(const QString& key, const QString& value)
{
    CXMLSetting* xml = m_db.GetXmlDBSetting();
    xml->WriteElement(xml->GetElement(xml->GetRootElement(QStringLiteral("Coordinate")), m_element), key, value);
}

bool CoordSettings::Save()
{
    return m_db.GetXmlDBSetting()->Save();
}

std::optional<int> CoordSettings::Position(const QString& key, int count) const
{
    const QString text = Read(key);
    // A blank or absent setting is told apart from position 0 before the text is read as a number.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // The file is outside input: a position that names no entry is ignored.
    const int position = CommTools::leadingInteger(text);
    // For a list of 3 entries the positions 0 to 2 pass and 3 does not; an empty list accepts
    // none.
    if (position < 0 || position >= count)
        return std::nullopt;
    return position;
}

QComboBox* MakeColumnList(QWidget* parent, int id, const QStringList& names, bool editable, const QString& tooltip)
{
    auto* box = new QComboBox(parent);
    box->setEditable(editable);
    box->addItems(names);
    // Qt selects the first item when items are added to an empty box; -1 leaves nothing chosen
    // until the caller picks an entry.
    box->setCurrentIndex(-1);
    box->setToolTip(tooltip);
    box->setMinimumContentsLength(16);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CZoralDialogEx::SetControlId(box, id);
    return box;
}

QDialogButtonBox* MakeButtons(QDialog* dialog, const QString& okText, const QString& okTip,
                              const std::function<void()>& onOk)
{
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(okText, QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(Tr("Cancel", "取消"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    ok->setToolTip(okTip);
    cancel->setToolTip(Tr("Close without changing anything", "关闭，不做任何修改"));
    CZoralDialogEx::SetControlId(ok, 1);
    CZoralDialogEx::SetControlId(cancel, 2);
    // Accepting only runs the callback and does not close the dialog, so `onOk` can refuse the
    // input and keep it open. The callback is captured by value, because the reference parameter
    // ends with this function.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [onOk] { onOk(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

SystemChooser DefaultSystemChooser()
{
    return [](const CoordSystemChoice& current, const CoordSystemChooserOptions& options, QWidget* parent) {
        return ChooseCoordinateSystem(current, options, parent);
    };
}

} // namespace zr::coords
