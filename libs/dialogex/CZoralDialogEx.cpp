/*
 * Gives dialogs input checks, F1 help, numeric control ids and placement within the screen. Checks
 * are registered through the AddCheck family, and CheckControlSet later runs them in order, stops
 * at the first failure, reports it and puts the focus on that control. For help, event catches F1
 * and ShowHelp passes the dialog's path to one handler shared by all dialogs, while the Resolve
 * functions map such a path to a file on disk. The handler and the running command id are shared
 * by the whole process; checks, range and pending position belong to one dialog. A CommandScope
 * must be alive when a dialog is constructed for the dialog to record its id.
 */
#include "CZoralDialogEx.h"

#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Name of the dynamic property through which SetControlId and ControlId share a control's number.
const char* const kControlIdProperty = "zrControlId";

CZoralDialogEx::HelpHandler& Handler()
{
    // A local static is built on first use, so the handler can be installed even while other
    // static objects are still being initialised.
    static CZoralDialogEx::HelpHandler handler;
    return handler;
}

// The id of the innermost command being run (UI thread only).
int g_runningCommand = 0;

QString Lang(const QString& english, const QString& chinese)
{
    return zr::IsEnglish() ? english : chinese;
}

// What a control holds, read the way its type requires.
struct ControlValue {
    bool supported = false;
    bool isChoice = false; // a selection (drop list, item view) rather than typed text
    bool hasChoice = false;
    QString text;
};

// Reads a widget by its real type; a null pointer or another kind of widget leaves supported
// false, which AddCheck uses to refuse it. The order of the casts matters for spin boxes: QSpinBox
// and QDoubleSpinBox are also QAbstractSpinBox, so the general case has to come after both.
ControlValue ReadControl(const QWidget* w)
{
    ControlValue v;
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        v.supported = true;
        v.text = edit->text();
    } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        v.supported = true;
        // An editable combo box can hold text that matches no item, so it is judged by its text; a
        // plain drop list is judged by whether an item is selected.
        if (combo->isEditable()) {
            v.text = combo->currentText();
        } else {
            v.isChoice = true;
            const int index = combo->currentIndex();
            v.hasChoice = index >= 0 && index < combo->count();
            if (v.hasChoice)
                v.text = combo->itemText(index);
        }
    } else if (const auto* spin = qobject_cast<const QSpinBox*>(w)) {
        v.supported = true;
        // cleanText leaves out the prefix and suffix, so a box showing "5 mm" with suffix " mm"
        // reads as "5" and can be parsed as a number.
        v.text = spin->cleanText();
    } else if (const auto* dspin = qobject_cast<const QDoubleSpinBox*>(w)) {
        v.supported = true;
        v.text = dspin->cleanText();
    } else if (const auto* aspin = qobject_cast<const QAbstractSpinBox*>(w)) {
        v.supported = true;
        v.text = aspin->text();
    } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) {
        v.supported = true;
        v.text = plain->toPlainText();
    } else if (const auto* rich = qobject_cast<const QTextEdit*>(w)) {
        v.supported = true;
        v.text = rich->toPlainText();
    } else if (const auto* view = qobject_cast<const QAbstractItemView*>(w)) {
        v.supported = true;
        v.isChoice = true;
        const QItemSelectionModel* sel = view->selectionModel();
        if (sel) {
            QModelIndex index = sel->currentIndex();
            // The current item only marks the keyboard position and may be unselected, for
            // instance after a Ctrl+click. In that case the first selected item is read instead,
            // and with none selected there is no choice.
            if (!index.isValid() || !sel->isSelected(index)) {
                const QModelIndexList picked = sel->selectedIndexes();
                index = picked.isEmpty() ? QModelIndex() : picked.first();
            }
            v.hasChoice = index.isValid();
            if (v.hasChoice)
                v.text = index.data(Qt::DisplayRole).toString();
        }
    }
    return v;
}

QString StripLabel(QString text)
{
    // "&Name:" -> "Name"; "&&" is a literal ampersand.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    // Literal ampersands are parked as a control character, so this removes just the shortcut
    // markers. "R&&D &rate:" becomes "R&D rate:" here, and the loop below takes off the colon,
    // ASCII or full-width.
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A)))
        text.chop(1);
    return text.trimmed();
}

bool IsKnownKind(int kind)
{
    // A range test: it relies on the kinds having consecutive values, with kTextNotEmpty first and
    // kPositiveReal last. A kind added outside that range would be refused by AddCheck.
    return kind >= CZoralDialogEx::kTextNotEmpty && kind <= CZoralDialogEx::kPositiveReal;
}

} // namespace

// The command id is copied at construction, so it stays the same after the CommandScope has ended.
// Outside any scope it is 0.
CZoralDialogEx::CZoralDialogEx(QWidget* parent)
    : QDialog(parent)
    , m_commandId(g_runningCommand)
{
}

CZoralDialogEx::~CZoralDialogEx() = default;

// ---------------------------------------------------------------------------
// Help

CZoralDialogEx::CommandScope::CommandScope(int id)
    : m_previous(g_runningCommand)
{
    // The constructor has saved the outer id, so scopes can nest: inside command 7, a scope for 9
    // makes 9 current, and its end brings back 7. Scopes must therefore end in reverse order, as
    // local objects do.
    g_runningCommand = id;
}

CZoralDialogEx::CommandScope::~CommandScope()
{
    g_runningCommand = m_previous;
}

void CZoralDialogEx::SetHelpHandler(HelpHandler handler)
{
    Handler() = std::move(handler);
}

void CZoralDialogEx::ShowHelp()
{
    // Copied: the handler may install another one while it runs.
    const HelpHandler handler = Handler();
    // With no handler installed, F1 does nothing but is still consumed by event.
    if (handler)
        handler(m_helpPath, this);
}

CZoralDialogEx::HelpTopic CZoralDialogEx::ParseHelpTopic(const QString& helpPath)
{
    // Splits a path of the form "file::topic" into a home page and a topic, both relative to the
    // program folder. "help\Guide.chm::/Import/Text" gives home "help/Guide/HomePage.htm" and
    // topic "help/Guide/Import/Text.htm". No disk access takes place. Whenever a part cannot be
    // used, the result so far is returned: home is always filled, and an empty topic means none
    // was found.
    const QString defaultFolder = QStringLiteral("help/Zoral Help");
    HelpTopic result;
    result.home = defaultFolder + QStringLiteral("/HomePage.htm");

    QString path = helpPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int sep = path.indexOf(QStringLiteral("::"));
    if (sep < 0)
        return result;

    // The compiled help file "help/Zoral Help.chm" stands for the folder
    // "help/Zoral Help".
    QStringList helpParts;
    for (const QString& part : path.left(sep).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        if (!p.isEmpty())
            helpParts << p;
    }
    // The result is later joined to the program folder, so parts that could lead elsewhere are
    // refused. The absolute path test looks at the unsplit text, because splitting drops a leading
    // slash.
    bool helpUsable = !helpParts.isEmpty() && !helpParts.contains(QStringLiteral("..")) &&
                      !helpParts.contains(QStringLiteral(".")) && !QDir::isAbsolutePath(path.left(sep).trimmed());
    if (helpUsable) {
        QString& last = helpParts.last();
        if (last.endsWith(QStringLiteral(".chm"), Qt::CaseInsensitive))
            last.chop(4);
        // Trimmed again because removing the extension can expose a blank, as in "Guide .chm". A
        // bare ".chm" ends up empty and falls back to the default home.
        last = last.trimmed();
        helpUsable = !last.isEmpty();
    }
    if (!helpUsable)
        return result;
    const QString folder = helpParts.join(QLatin1Char('/'));
    // Set before the topic is examined, so a bad topic still leads to the home page of the help
    // file that was named.
    result.home = folder + QStringLiteral("/HomePage.htm");

    QStringList topicParts;
    for (const QString& part : path.mid(sep + 2).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        if (p.isEmpty() || p == QStringLiteral("."))
            continue;
        if (p == QStringLiteral(".."))
            return result; // would leave the help folder
        topicParts << p;
    }
    if (topicParts.isEmpty())
        return result;
    QString& file = topicParts.last();
    const QFileInfo info(file);
    if (info.completeBaseName().trimmed().isEmpty())
        return result; // "Folder/.htm": a folder without a topic
    // Only a name without a suffix gets the extension. A dot inside the name counts as a suffix:
    // "v1.2" has suffix "2" and stays unchanged.
    if (info.suffix().isEmpty())
        file += QStringLiteral(".htm");
    result.topic = folder + QLatin1Char('/') + topicParts.join(QLatin1Char('/'));
    return result;
}

namespace {

// `relative` below `base`, each part matched ignoring case when the exact
// spelling is not there. Empty when some part is missing.
QString FindIgnoringCase(const QString& base, const QString& relative)
{
    QString current = base;
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Walks down one folder level per part. The last part must be a file and the earlier ones
    // folders, so a folder that has the topic's name is not accepted.
    for (int i = 0; i < parts.size(); ++i) {
        const bool isLast = i == parts.size() - 1;
        const QString exact = QDir(current).filePath(parts[i]);
        const QFileInfo exactInfo(exact);
        // The exact spelling wins, which matters on a case-sensitive file system where "Index.htm"
        // and "index.htm" can both exist.
        if (exactInfo.exists() && (isLast ? exactInfo.isFile() : exactInfo.isDir())) {
            current = exact;
            continue;
        }
        const QDir dir(current);
        // Sorted by name, so that among several entries differing in case alone the pick does not
        // depend on the order the disk returns them.
        const QStringList entries =
            dir.entryList(isLast ? QDir::Files : (QDir::Dirs | QDir::NoDotAndDotDot), QDir::Name);
        QString match;
        for (const QString& entry : entries) {
            if (entry.compare(parts[i], Qt::CaseInsensitive) == 0) {
                match = entry;
                break;
            }
        }
        if (match.isEmpty())
            return QString();
        current = dir.filePath(match);
    }
    // With no parts, current would still be the base folder, which is not a file, so the result is
    // empty.
    return parts.isEmpty() ? QString() : current;
}

} // namespace

QString CZoralDialogEx::ResolveHelpTopic(const QString& programFolder, const QString& helpPath)
{
    // An empty folder would make QDir search the current directory, so it is refused.
    if (programFolder.isEmpty())
        return QString();
    const HelpTopic parsed = ParseHelpTopic(helpPath);
    return parsed.topic.isEmpty() ? QString() : FindIgnoringCase(programFolder, parsed.topic);
}

QString CZoralDialogEx::ResolveHelpFile(const QString& programFolder, const QString& helpPath)
{
    if (programFolder.isEmpty())
        return QString();
    const QString topic = ResolveHelpTopic(programFolder, helpPath);
    // Falls back to the home page when the topic is absent or its file is missing. The result is
    // still empty if the home page does not exist either.
    return topic.isEmpty() ? FindIgnoringCase(programFolder, ParseHelpTopic(helpPath).home) : topic;
}

bool CZoralDialogEx::event(QEvent* e)
{
    // Qt sends ShortcutOverride before a key is matched against shortcuts. Accepting it claims F1
    // for the dialog, so it arrives as an ordinary KeyPress; help opens on that second event
    // alone, otherwise it would open twice.
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // The keypad flag does not count as a modifier, but F1 with Shift, Ctrl or Alt is left to
        // the base class.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_F1 && mods == Qt::NoModifier) {
            if (e->type() == QEvent::KeyPress)
                ShowHelp();
            e->accept();
            return true;
        }
    }
    const bool handled = QDialog::event(e);
    // Runs after the base class has handled Show, when the dialog counts as visible and
    // PlaceWithinScreen measures it with its frame. The anchor is copied out and cleared first,
    // because that call works on the same member.
    if (e->type() == QEvent::Show && m_pendingAnchor) {
        const QPoint anchor = *m_pendingAnchor;
        m_pendingAnchor.reset();
        PlaceWithinScreen(anchor);
    }
    return handled;
}

// ---------------------------------------------------------------------------
// Input checks

void CZoralDialogEx::ClearCheckSet()
{
    m_checks.clear();
}

bool CZoralDialogEx::AddCheckEditBox(QWidget* control, int kind, bool required, const QString& name)
{
    return AddCheck(control, kind, required, name);
}

bool CZoralDialogEx::AddCheckComboBox(QWidget* control, int kind, bool required, const QString& name)
{
    return AddCheck(control, kind, required, name);
}

bool CZoralDialogEx::AddCheckEditBox(int controlId, int kind, bool required)
{
    // An unknown id gives a null control, which AddCheck refuses with false.
    return AddCheck(GetDlgItem(controlId), kind, required, QString());
}

bool CZoralDialogEx::AddCheckComboBox(int controlId, int kind, bool required)
{
    return AddCheck(GetDlgItem(controlId), kind, required, QString());
}

bool CZoralDialogEx::AddCheck(QWidget* control, int kind, bool required, const QString& name)
{
    if (!control || !IsKnownKind(kind))
        return false;
    // The control must live inside this dialog, in the same window, since FocusControl and the
    // label search look among the dialog's children.
    if (control != this && !isAncestorOf(control))
        return false;
    if (!ReadControl(control).supported)
        return false;
    // A control has one check at most. Registering it again replaces the kind, the required flag
    // and the name, but keeps its place in the order, which decides the failure reported first.
    for (Check& check : m_checks) {
        if (check.control == control) {
            check.kind = kind;
            check.required = required;
            check.name = name;
            return true;
        }
    }
    m_checks.push_back(Check{control, kind, required, name});
    return true;
}

// Finds a name the user can recognise, trying the sources from best to weakest: the registered
// name, the buddy label, a label in the same layout row, the accessible name, the object name, the
// numeric id and lastly a general phrase.
QString CZoralDialogEx::ControlName(const Check& check) const
{
    if (!check.name.isEmpty())
        return check.name;
    QWidget* control = check.control;
    if (!control)
        return QString();
    const auto labels = findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        if (label->buddy() == control) {
            const QString text = StripLabel(label->text());
            if (!text.isEmpty())
                return text;
        }
    }
    // Else the label before it in its form or grid row (a field laid out
    // with a browse button beside it has no buddy).
    const auto holds = [control](QLayoutItem* item, const auto& self) -> bool {
        if (!item)
            return false;
        // control is not null at this point, so a spacer or nested layout, whose widget() is null,
        // cannot match by accident. Nested layouts are searched recursively; the lambda receives
        // itself as an argument because it cannot refer to its own name.
        if (item->widget() == control)
            return true;
        if (QLayout* inner = item->layout()) {
            for (int i = 0; i < inner->count(); ++i)
                if (self(inner->itemAt(i), self))
                    return true;
        }
        return false;
    };
    const auto labelText = [](QLayoutItem* item) {
        const auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        return label ? StripLabel(label->text()) : QString();
    };
    for (const QFormLayout* form : findChildren<QFormLayout*>()) {
        for (int r = 0; r < form->rowCount(); ++r) {
            if (!holds(form->itemAt(r, QFormLayout::FieldRole), holds))
                continue;
            if (const QString text = labelText(form->itemAt(r, QFormLayout::LabelRole)); !text.isEmpty())
                return text;
        }
    }
    for (const QGridLayout* grid : findChildren<QGridLayout*>()) {
        for (int i = 0; i < grid->count(); ++i) {
            if (!holds(grid->itemAt(i), holds))
                continue;
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            // Goes left from the control's cell to the nearest occupied one. If that one has no
            // label text the search of this item ends, so a label farther left, which may belong
            // to another field, is not borrowed. A field in column 2 with a button in column 1
            // gets no name from column 0.
            for (int c = column - 1; c >= 0; --c) {
                QLayoutItem* before = grid->itemAtPosition(row, c);
                if (!before || before == grid->itemAt(i))
                    continue;
                if (const QString text = labelText(before); !text.isEmpty())
                    return text;
                break;
            }
        }
    }
    if (!control->accessibleName().isEmpty())
        return control->accessibleName();
    if (!control->objectName().isEmpty())
        return control->objectName();
    const int id = ControlId(control);
    if (id >= 0)
        return QString::number(id);
    return Lang(QStringLiteral("this box"), QStringLiteral("此项"));
}

std::optional<QString> CZoralDialogEx::CheckOne(const Check& check) const
{
    const ControlValue v = ReadControl(check.control);
    const QString name = ControlName(check);
    // Selections are empty when nothing is chosen, typed text when it has no characters. The text
    // is not trimmed here, so blanks count as content.
    const bool empty = v.isChoice ? !v.hasChoice : v.text.isEmpty();
    if (empty) {
        // An optional control left empty passes whatever its kind; the number rules apply once
        // something is entered.
        if (!check.required)
            return std::nullopt;
        if (v.isChoice)
            return Lang(QStringLiteral("Please choose an item in \"%1\".").arg(name),
                        QStringLiteral("请在“%1”中选择一项。").arg(name));
        return Lang(QStringLiteral("\"%1\" must not be empty.").arg(name),
                    QStringLiteral("“%1”不能为空。").arg(name));
    }
    // A selection stands for its index, which is a whole number.
    if (check.kind == kTextNotEmpty || (v.isChoice && (check.kind == kInteger || check.kind == kPositiveInteger)))
        return std::nullopt;

    if (check.kind == kInteger || check.kind == kPositiveInteger) {
        const bool positive = check.kind == kPositiveInteger;
        int value = 0;
        // A value that parses but is not positive, such as -5 or 0, is answered here, so the code
        // below deals with text that is not an int.
        if (zr::ParseInt(v.text, value)) {
            if (!positive || value > 0)
                return std::nullopt;
            return Lang(QStringLiteral("\"%1\" must be a positive integer (1 or more).").arg(name),
                        QStringLiteral("“%1”必须是正整数（不小于1）。").arg(name));
        }
        double real = 0.0;
        // Separates a number that is too large from text that is no whole number. 3000000000 read
        // as a double is whole and above 2147483647, so the allowed range is reported; 2.5 fails
        // the floor comparison and gets the general message.
        if (zr::ParseDouble(v.text, real) && real == std::floor(real) &&
            (real > double(INT_MAX) || real < double(INT_MIN))) {
            // The lower limit shown follows the kind: 1 for positive integers, else the smallest
            // int.
            const int low = positive ? 1 : INT_MIN;
            return Lang(QStringLiteral("\"%1\" is out of range: enter a whole number from %2 to %3.")
                            .arg(name).arg(low).arg(INT_MAX),
                        QStringLiteral("“%1”超出范围：请输入%2到%3之间的整数。").arg(name).arg(low).arg(INT_MAX));
        }
        if (positive)
            return Lang(QStringLiteral("\"%1\" must be a positive integer (1 or more).").arg(name),
                        QStringLiteral("“%1”必须是正整数（不小于1）。").arg(name));
        return Lang(QStringLiteral("\"%1\" must be an integer.").arg(name),
                    QStringLiteral("“%1”必须是整数。").arg(name));
    }

    // kReal, kPositiveReal
    const bool positive = check.kind == kPositiveReal;
    double value = 0.0;
    // Zero fails the positive kind. A selection checked as a real number is judged by its item
    // text, unlike the integer kinds, where any selection passes.
    if (zr::ParseDouble(v.text, value) && (!positive || value > 0.0))
        return std::nullopt;
    if (positive)
        return Lang(QStringLiteral("\"%1\" must be a positive number (greater than 0).").arg(name),
                    QStringLiteral("“%1”必须是正数（大于0）。").arg(name));
    return Lang(QStringLiteral("\"%1\" must be a number.").arg(name),
                QStringLiteral("“%1”必须是数字。").arg(name));
}

std::optional<CZoralDialogEx::CheckFailure> CZoralDialogEx::FirstFailedCheck() const
{
    // Follows the order of registration and stops at the first failure, so one problem is reported
    // at a time. Nothing is shown or focused here, so the checks can be tried without disturbing
    // the user.
    for (const Check& check : m_checks) {
        if (!check.control)
            continue;
        if (auto message = CheckOne(check))
            return CheckFailure{check.control, ControlName(check), *message};
    }
    return std::nullopt;
}

int CZoralDialogEx::CheckControlSet()
{
    const auto failure = FirstFailedCheck();
    if (!failure)
        return 1;
    // A control on a hidden page is brought into view before the user is told.
    QPointer<QWidget> control = failure->control;
    FocusControl(control);
    const QString caption = windowTitle().isEmpty() ? QStringLiteral("Tip!") : windowTitle();
    // Events can run while the message is up and may delete the control. The QPointer then turns
    // null, which is why it is tested again before the focus is set a second time.
    zr::ZrMessageBox::Show(failure->message, caption, QMessageBox::Ok, QMessageBox::Warning, this);
    // The message box took the focus while it was up.
    if (control)
        FocusControl(control);
    // The result is 0 for a failure and 1 when all checks pass, so it can be used directly as a
    // condition.
    return 0;
}

void CZoralDialogEx::FocusControl(QWidget* control)
{
    if (!control)
        return;
    // findChildren also returns nested tab widgets, and each one that contains the control is
    // switched, so a control several levels down becomes visible. Stacked pages are handled the
    // same way below.
    for (QTabWidget* tabs : findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget* page = tabs->widget(i);
            if (page && (page == control || page->isAncestorOf(control))) {
                tabs->setCurrentIndex(i);
                break;
            }
        }
    }
    for (QStackedWidget* stack : findChildren<QStackedWidget*>()) {
        for (int i = 0; i < stack->count(); ++i) {
            QWidget* page = stack->widget(i);
            if (page && (page == control || page->isAncestorOf(control))) {
                stack->setCurrentIndex(i);
                break;
            }
        }
    }
    // The focus is set after the page switches because a widget on a hidden page cannot take it.
    // Selecting the text next lets the user type over the wrong value at once.
    control->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        spin->selectAll();
}

// ---------------------------------------------------------------------------
// Control ids

void CZoralDialogEx::SetControlId(QWidget* control, int id)
{
    if (control)
        control->setProperty(kControlIdProperty, id);
}

int CZoralDialogEx::ControlId(const QWidget* control)
{
    if (!control)
        return -1;
    bool ok = false;
    // A control without an id has an invalid property value, whose conversion fails and gives -1.
    // Ids should therefore not be negative.
    const int id = control->property(kControlIdProperty).toInt(&ok);
    return ok ? id : -1;
}

QWidget* CZoralDialogEx::GetDlgItem(int id) const
{
    // ControlId gives -1 for controls without an id, so searching for -1 would return the first
    // unnumbered child.
    if (id < 0)
        return nullptr;
    // Looks through children at all depths, including those on tab pages. If two share an id, the
    // first one found is returned.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (ControlId(child) == id)
            return child;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Placement

bool CZoralDialogEx::SetRange(double xMin, double xMax, double yMin, double yMax)
{
    // NaN or an infinite limit is refused before anything is written, so an earlier range stays
    // intact.
    if (!std::isfinite(xMin) || !std::isfinite(xMax) || !std::isfinite(yMin) || !std::isfinite(yMax))
        return false;
    // Limits may come in either order: 10 and 2 are stored as minimum 2 and maximum 10.
    m_range.xMin = std::min(xMin, xMax);
    m_range.xMax = std::max(xMin, xMax);
    m_range.yMin = std::min(yMin, yMax);
    m_range.yMax = std::max(yMin, yMax);
    m_hasRange = true;
    return true;
}

QPoint CZoralDialogEx::FitTopLeft(const QSize& size, const QPoint& anchor, const QRect& available)
{
    if (!available.isValid())
        return anchor;
    // Computed in 64 bits because an anchor near the int limit plus a width would overflow int.
    const qint64 w = std::max(0, size.width());
    const qint64 h = std::max(0, size.height());
    qint64 x = anchor.x();
    qint64 y = anchor.y();
    // This is the edge just past the area; QRect::right() would be one less. For an area 1920 wide
    // starting at 0, a window of width 400 anchored at 1800 moves left to 1520.
    const qint64 right = qint64(available.x()) + available.width();
    const qint64 bottom = qint64(available.y()) + available.height();
    if (x + w > right)
        x = right - w;
    if (y + h > bottom)
        y = bottom - h;
    // Applied last so that the top left corner wins when the window is larger than the area. A
    // width of 2000 on 1920 gives -80 above, and this brings it back to 0, which keeps the title
    // bar within reach.
    x = std::max<qint64>(x, available.x());
    y = std::max<qint64>(y, available.y());
    return QPoint(int(x), int(y));
}

void CZoralDialogEx::PlaceWithinScreen(const QPoint& globalAnchor)
{
    // No screen contains the point when it lies in a gap or on a monitor that has been removed.
    // The dialog's own screen is tried next, then the primary one, and with none the dialog stays
    // where it is.
    QScreen* screen = QGuiApplication::screenAt(globalAnchor);
    if (!screen)
        screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    if (!isWindow()) {
        // Docked inside another window: that window's placement rules apply.
        if (QWidget* parent = parentWidget())
            move(parent->mapFromGlobal(globalAnchor));
        return;
    }
    // Before the first show the size may not be settled yet: a size set explicitly is used as it
    // stands, otherwise the layout's hint stands in for it.
    const QSize size = isVisible() ? frameGeometry().size()
                                   : (testAttribute(Qt::WA_Resized) ? this->size() : sizeHint());
    move(FitTopLeft(size, globalAnchor, screen->availableGeometry()));
    // Hidden, the window frame is not known yet: fit again once shown.
    m_pendingAnchor.reset();
    // Remembered only while hidden. When event repeats the call during Show, the dialog is
    // visible, nothing is stored again, and the second fit is the last.
    if (!isVisible())
        m_pendingAnchor = globalAnchor;
}
