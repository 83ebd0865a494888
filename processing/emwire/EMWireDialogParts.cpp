/*
 * Supplies the widgets and the file dialogue steps that the wire and loop dialogs share. Export
 * and import handle picking a path, messages and the clear question, while the callers provide the
 * file text or the callbacks that read and store their own item type.
 */
#include "processing/emwire/EMWireDialogParts.h"

#include "processing/emwire/EMWireFile.h"

#include "map/dialogs/plots/PlotDialogParts.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include <QPushButton>
#include <QWidget>

namespace emwire {

namespace {

const QString kWireFilter = QStringLiteral("File (*.EPly)");

} // namespace

// The language is looked up at each call, so a label keeps the language in force when it was set.
QString Tr(const char* english, const char* chinese)
{
    return zr::IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

QPushButton* MakeButton(QWidget* parent, const QString& text, QStyle::StandardPixmap icon, const QString& tip)
{
    auto* button = new QPushButton(text, parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(tip);
    // In a dialog Qt makes push buttons auto-default, and Enter in an edit box could then press
    // one of them.
    button->setAutoDefault(false);
    return button;
}

zr::ZrColorButton* MakeColorButton(QWidget* parent, const std::uint32_t& current,
                                   std::function<void(std::uint32_t)> apply)
{
    auto* button = new zr::ZrColorButton(parent);
    button->setToolTip(Tr("Choose the colour", "选择颜色"));
    button->setAutoDefault(false);
    zr::plots::AskColorOnClick(button, parent, current, zr::plots::ColorQuestion::Plain, std::move(apply));
    return button;
}

// Cancelling the picker ends quietly, and the note on altered names appears only after a
// successful write.
void ExportWireList(QWidget* parent, const QString& title, const QByteArray& text, int renamed)
{
    const QString picked = zr::ZrFilePicker::GetSaveFileName(title, QString(), kWireFilter, parent);
    if (picked.isEmpty())
        return;
    const QString path = WithWireSuffix(picked);
    QString error;
    if (!WriteWireFile(path, text, error)) {
        zr::ZrMessageBox::Warning(error, QStringLiteral("Tip!"), parent);
        return;
    }
    if (renamed > 0)
        zr::ZrMessageBox::Info(Tr("%1 names held commas or blanks, which separate the fields of a wire file; they "
                                  "were written with \"_\" in their place.",
                                  "%1 个名称含有逗号或空格（线框文件的字段分隔符），已用“_”代替后写出。")
                                   .arg(renamed),
                               QStringLiteral("Tip!"), parent);
}

// Both callbacks run at most once and before the return; cancelling calls neither, and a failed
// read skips take.
void ImportWireList(QWidget* parent, const QString& title, const std::function<bool(const QString&, QString&)>& read,
                    bool haveItems, const QString& clearQuestion, const std::function<void(bool clear)>& take)
{
    const QString picked = zr::ZrFilePicker::GetOpenFileName(title, QString(), kWireFilter, parent);
    if (picked.isEmpty())
        return;
    QString error;
    // The file is read before the list is touched: an unreadable file
    // leaves the list as it was.
    if (!read(WithWireSuffix(picked), error)) {
        zr::ZrMessageBox::Warning(error, QStringLiteral("Tip!"), parent);
        return;
    }
    // With an empty list the question is skipped and clear is false; answering no also gives
    // false, and the callers then append.
    const bool clear = haveItems && zr::ZrMessageBox::AskYesNo(clearQuestion, QStringLiteral("Tip!"), parent);
    take(clear);
}

} // namespace emwire
