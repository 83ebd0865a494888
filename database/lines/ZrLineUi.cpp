/*
 * Supplies the parts the line dialogs share: texts in the interface language, painting of marked
 * rows, line names, number parsing and the button row. The delegate takes a row's mark from the
 * model's kMarkRole data, so a list must store its marks there before it is drawn. The button row
 * is returned without being placed, and the caller puts it into its layout.
 */
#include "database/lines/ZrLineUi.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr::lines {

QString Tx(const char* english, const char* chinese)
{
    return zr::IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// A row without kMarkRole data reads as 0, which is kMarkNone, and gets its background but no
// text. Unselected rows therefore need kMarkUnselected, not a missing mark.
void LineMarkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int mark = index.data(kMarkRole).toInt();
    const bool highlighted = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    painter->save();
    painter->fillRect(option.rect, highlighted ? pal.highlight() : pal.base());
    if (mark != kMarkNone) {
        // Both triangles halve one square: a row 20 high gives h = 18 and a = 9, the selected mark
        // takes the top-left half of the 9 by 9 square and the current mark the other half.
        const QRect inner = option.rect.adjusted(1, 1, -1, -1);
        const int h = inner.height();
        const int a = h / 2;
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(Qt::NoPen);
        if (MarkIsSelected(mark)) {
            painter->setBrush(QColor(1, 0, 0));
            const QPoint tri[3] = {inner.topLeft(), inner.topLeft() + QPoint(a, 0), inner.topLeft() + QPoint(0, a)};
            painter->drawPolygon(tri, 3);
        }
        if (MarkIsCurrent(mark) || (m_highlightIsCurrent && highlighted)) {
            painter->setBrush(QColor(255, 0, 153));
            const QPoint tri[3] = {inner.topLeft() + QPoint(0, a), inner.topLeft() + QPoint(a, a),
                                   inner.topLeft() + QPoint(a, 0)};
            painter->drawPolygon(tri, 3);
        }
        painter->setPen(highlighted ? pal.highlightedText().color() : pal.text().color());
        // Keeps h pixels free for the marks even when none is drawn, so the texts of a list line
        // up.
        const QRect textRect = inner.adjusted(h, 0, 0, 0);
        const QString text =
            option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width());
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(pal.text().color(), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

// Adds the height to the width for the mark area; a font 16 high gives h = 20 and a width of text
// plus 24, of which paint() leaves text plus 4.
QSize LineMarkDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int h = option.fontMetrics.height() + 4;
    const int w = option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + h + 4;
    return {w, h};
}

QStringList LineTypeNames()
{
    QStringList names;
    for (const char* t : ZR_LINE_TYPES)
        names << QString::fromLatin1(t);
    return names;
}

void FillLineTypes(QComboBox* combo)
{
    combo->clear();
    for (const QString& t : LineTypeNames())
        combo->addItem(t, t);
}

// Version 0 is left out: number 120 ends the name as 120, with version 2 as 120.2.
QString LineEntryText(const ZrDataBase& db, int line, const QString& separator)
{
    const LineIndex rec = db.GetLineIndex(line);
    QString type = rec.lineStyle;
    ZrDataBase::GetLineTypeABFull(type);
    QString text = type + separator + rec.lineNo;
    if (rec.version != 0)
        text += QLatin1Char('.') + QString::number(rec.version);
    return text;
}

std::optional<int> ParseInt(const QString& text)
{
    int v = 0;
    // The zr:: is needed: inside this namespace a plain ParseInt finds the one-argument function,
    // which hides the outer one.
    if (!zr::ParseInt(text, v))
        return std::nullopt;
    return v;
}

std::optional<int> ParseIntOrZero(const QString& text)
{
    if (text.trimmed().isEmpty())
        return 0;
    return ParseInt(text);
}

void SetOkCancelTips(QPushButton* ok, QPushButton* cancel)
{
    if (ok)
        ok->setToolTip(Tx("Apply the settings and close", "应用设置并关闭"));
    if (cancel)
        cancel->setToolTip(Tx("Close without changing anything", "关闭，不做任何修改"));
}

QDialogButtonBox* MakeButtons(CZoralDialogEx* dialog, std::function<void()> onOk, bool withHelp)
{
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* ok = box->addButton(QDialogButtonBox::Ok);
    QPushButton* cancel = box->addButton(QDialogButtonBox::Cancel);
    ok->setText(Tx("OK", "确定"));
    cancel->setText(Tx("Cancel", "取消"));
    ok->setDefault(true);
    SetOkCancelTips(ok, cancel);
    // OK is not tied to accept(), so `onOk` has to close the dialog itself. The dialog as context
    // ends the connection when it is destroyed.
    QObject::connect(ok, &QPushButton::clicked, dialog, [onOk = std::move(onOk)] { onOk(); });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    if (withHelp) {
        QPushButton* help = box->addButton(QDialogButtonBox::Help);
        help->setText(Tx("Help", "帮助"));
        help->setToolTip(Tx("Show the help of this dialog", "显示本对话框的帮助"));
        QObject::connect(help, &QPushButton::clicked, dialog, &CZoralDialogEx::ShowHelp);
    }
    return box;
}

QString LinesHelp(const char* topic)
{
    return QStringLiteral("help\\Zoral Help.chm::LinesListFolder\\") + QString::fromLatin1(topic);
}

// The control must already have its parent, because the label is created under the same one.
QLabel* Buddy(const QString& text, QWidget* control)
{
    auto* label = new QLabel(text, control->parentWidget());
    label->setBuddy(control);
    return label;
}

void Refuse(QWidget* dialog, const QString& text)
{
    zr::ZrMessageBox::Warning(text, Tx("Tip!", "提示！"), dialog);
}

} // namespace zr::lines
