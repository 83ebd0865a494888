#pragma once
// What the EM wiring dialogs share: their help topic, buttons with icons,
// the colour buttons, and the export and import of their ".EPly" lists.
#include <QByteArray>
#include <QString>
#include <QStyle>

#include <cstdint>
#include <functional>

class QPushButton;
class QWidget;

namespace zr {
class ZrColorButton;
}

namespace emwire {

inline const QString kEMWireHelp =
    QStringLiteral("help\\Zoral Help.chm::MapFolder\\PrimaryMenuFolder\\EMWiringMap.htm");

QString Tr(const char* english, const char* chinese);

// A push button of `parent` with a standard icon and a tooltip.
QPushButton* MakeButton(QWidget* parent, const QString& text, QStyle::StandardPixmap icon, const QString& tip);

// A colour button whose click asks for a colour preset with `current` (as
// it stands at the click); a chosen colour goes to `apply`.
zr::ZrColorButton* MakeColorButton(QWidget* parent, const std::uint32_t& current,
                                   std::function<void(std::uint32_t)> apply);

// Asks where to save (`title`), writes `text` there (".EPly" appended when
// missing) and tells the user when names were changed or the file could not
// be written.
void ExportWireList(QWidget* parent, const QString& title, const QByteArray& text, int renamed);

// Asks for a file (`title`) and reads it with `read`, which returns false
// with a message when the file cannot be read; then, when `haveItems`, asks
// `clearQuestion`. `take` gets whether the list is to be emptied first. A
// cancelled pick or an unreadable file changes nothing.
void ImportWireList(QWidget* parent, const QString& title, const std::function<bool(const QString&, QString&)>& read,
                    bool haveItems, const QString& clearQuestion, const std::function<void(bool clear)>& take);

} // namespace emwire
