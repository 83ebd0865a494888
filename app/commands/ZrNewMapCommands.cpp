#include "app/commands/ZrNewMapCommands.h"

#include "platform/ui/ZrUiSeams.h"

#include <QFileInfo>

namespace zr {

namespace newmapcmd {

struct Kind {
    const char* title;
    const char* filter;  // Qt's form of the save dialog's one filter
    const char* suffix;  // added when the chosen name has none
};

const Kind& KindOf(ZrNewMapKind kind)
{
    static const Kind section{"New Section Map", "Section (*.zsec)", "zsec"};
    static const Kind integrated{"New Integrated Map", "Integrated Map (*.zmap)", "zmap"};
    return kind == ZrNewMapKind::Section ? section : integrated;
}

} // namespace newmapcmd

QString AskNewMapPath(ZrNewMapKind kind, const QString& projectDir, QWidget* owner)
{
    const newmapcmd::Kind& k = newmapcmd::KindOf(kind);
    QString path = ZrFilePicker::GetSaveFileName(QString::fromLatin1(k.title), projectDir,
                                                 QString::fromLatin1(k.filter), owner);
    if (path.isEmpty())
        return {};
    // The default extension applies to a name typed without one.
    if (QFileInfo(path).suffix().isEmpty()) {
        if (!path.endsWith(u'.'))
            path += u'.';
        path += QString::fromLatin1(k.suffix);
    }
    return path;
}

bool RunNewMapCommand(ZrNewMapKind kind, const QString& projectDir, QWidget* owner,
                      const std::function<void(const QString&)>& create)
{
    const QString path = AskNewMapPath(kind, projectDir, owner);
    if (path.isEmpty())
        return false;
    if (create)
        create(path);
    return true;
}

} // namespace zr
