/*
 * Checks a dialog base class in three areas: validating controls, sending F1 to a help handler,
 * and keeping a window on the screen. For validation a test registers a control with a kind and a
 * required flag, then either asks FirstFailedCheck for the failure or lets CheckControlSet show it
 * and return 0. Tests that read messages back create a ZrScriptedUi before that call and look in
 * ZrUiScript afterwards. Language and help handler are shared by all dialogs, so small scope
 * classes set them and undo the change when the test ends.
 */
#include "libs/dialogex/CZoralDialogEx.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QAction>
#include <QListWidget>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <climits>
#include <ostream>

namespace {

using zr::ZrUiScript;

// Runs a test in one language and puts the previous one back.
class LanguageScope {
public:
    // The initialiser runs before the body, so the old language is saved before it is replaced.
    explicit LanguageScope(int language) : m_saved(zr::GetLanguage()) { zr::SetLanguage(language); }
    ~LanguageScope() { zr::SetLanguage(m_saved); }
private:
    int m_saved;
};

// A small tool dialog: a name edit with a label, an editable combo, a drop
// list and a list, each with a control id.
class ToolDialog : public CZoralDialogEx {
public:
    // The controls get their names in different ways, and the expected messages depend on it: the
    // edit from its form label "&Cell Size:", shown without the ampersand and colon, the drop list
    // from its accessible name, the other two from their object names.
    ToolDialog()
    {
        setWindowTitle(QStringLiteral("Grid Settings"));
        auto* form = new QFormLayout(this);
        name = new QLineEdit(this);
        form->addRow(QStringLiteral("&Cell Size:"), name);
        editable = new QComboBox(this);
        editable->setEditable(true);
        editable->setObjectName(QStringLiteral("Y Column"));
        form->addRow(editable);
        drop = new QComboBox(this);
        drop->addItems({QStringLiteral("Base Map"), QStringLiteral("Data"), QStringLiteral("2.5")});
        // Adding items to an empty combo box selects the first one, so the selection is taken away
        // again.
        drop->setCurrentIndex(-1);
        drop->setAccessibleName(QStringLiteral("View"));
        form->addRow(drop);
        list = new QListWidget(this);
        list->addItems({QStringLiteral("Line 10"), QStringLiteral("-3")});
        list->setObjectName(QStringLiteral("Layer"));
        form->addRow(list);
        // The ids let a check be registered by number, such as 1133 for the name edit, as well as
        // by pointer.
        SetControlId(name, 1133);
        SetControlId(editable, 1409);
        SetControlId(drop, 2252);
        SetControlId(list, 1628);
    }
    // The dialog owns the controls as Qt children; these pointers merely refer to them.
    QLineEdit* name;
    QComboBox* editable;
    QComboBox* drop;
    QListWidget* list;
};

// Selects which ToolDialog control a table row fills and checks.
enum class Ctl { Edit, EditableCombo, DropList, List };

// One row of the validation table: what to put in which control, how to check it, and the message
// that must come out.
struct CheckCase {
    const char* what;
    Ctl control;
    // As the rows show, 1 is text, 2 an integer, 3 a positive integer, 4 a real and 5 a positive
    // real. In a drop list, kinds 2 and 3 are satisfied by having a choice, so "Base Map" passes,
    // while 4 and 5 read the item's text, so "Data" fails kind 5.
    int kind;
    // Optional excuses an empty control, not a wrong one: with kind 2 an empty edit passes but "x"
    // still fails. For kind 1 a single blank counts as content.
    bool required;
    const char* text; // typed text, or the item to select (nullptr: no selection)
    const char* message; // expected English message, nullptr when the check passes
};

// Lets GoogleTest print a row by its description; otherwise it would dump the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const CheckCase& c) { return os << c.what; }

class CheckKinds : public ::testing::TestWithParam<CheckCase> {};

// Runs once per table row: fill the control, register it, then compare the outcome of
// FirstFailedCheck. That call returns the control and its message, so no message box has to be
// answered.
TEST_P(CheckKinds, PassOrNameTheControl)
{
    const CheckCase& c = GetParam();
    LanguageScope english(1);
    ToolDialog dlg;
    QWidget* control = nullptr;
    switch (c.control) {
    case Ctl::Edit:
        control = dlg.name;
        dlg.name->setText(QString::fromUtf8(c.text));
        break;
    case Ctl::EditableCombo:
        control = dlg.editable;
        dlg.editable->setEditText(QString::fromUtf8(c.text));
        break;
    case Ctl::DropList:
        control = dlg.drop;
        // findText gives -1 for an unknown item, which is the same as no selection, so a table row
        // must spell the item exactly as ToolDialog adds it.
        dlg.drop->setCurrentIndex(c.text ? dlg.drop->findText(QString::fromUtf8(c.text)) : -1);
        break;
    case Ctl::List:
        control = dlg.list;
        // Without a text the list keeps its initial state, in which no item is current. A text
        // that matches nothing gives a null item and ends up the same way.
        if (c.text)
            dlg.list->setCurrentItem(dlg.list->findItems(QString::fromUtf8(c.text), Qt::MatchExactly).value(0));
        break;
    }
    // Stops the test if registration is refused; otherwise rows that expect no message would pass
    // with nothing checked.
    ASSERT_TRUE(dlg.AddCheckEditBox(control, c.kind, c.required));
    const auto failure = dlg.FirstFailedCheck();
    // The streamed message is evaluated only when the expectation fails, and then failure does
    // hold a value.
    if (!c.message) {
        EXPECT_FALSE(failure.has_value()) << failure->message.toStdString();
        return;
    }
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->control, control);
    EXPECT_EQ(failure->message, QString::fromUtf8(c.message));
}

// clang-format off
const CheckCase kCheckCases[] = {
    {"text given", Ctl::Edit, 1, true, "Grid A", nullptr},
    {"blank text is text", Ctl::Edit, 1, true, " ", nullptr},
    {"text empty", Ctl::Edit, 1, true, "", "\"Cell Size\" must not be empty."},
    {"text empty, optional", Ctl::Edit, 1, false, "", nullptr},
    {"integer", Ctl::Edit, 2, true, " -42 ", nullptr},
    {"integer empty", Ctl::Edit, 2, true, "", "\"Cell Size\" must not be empty."},
    {"integer empty, optional", Ctl::Edit, 2, false, "", nullptr},
    {"integer from real", Ctl::Edit, 2, true, "2.5", "\"Cell Size\" must be an integer."},
    {"integer from word", Ctl::Edit, 2, true, "ten", "\"Cell Size\" must be an integer."},
    {"integer trailing junk", Ctl::Edit, 2, true, "12abc", "\"Cell Size\" must be an integer."},
    {"integer optional but wrong", Ctl::Edit, 2, false, "x", "\"Cell Size\" must be an integer."},
    {"integer too large", Ctl::Edit, 2, true, "3000000000",
     "\"Cell Size\" is out of range: enter a whole number from -2147483648 to 2147483647."},
    {"integer too small", Ctl::Edit, 2, true, "-3000000000",
     "\"Cell Size\" is out of range: enter a whole number from -2147483648 to 2147483647."},
    {"integer largest", Ctl::Edit, 2, true, "2147483647", nullptr},
    {"positive integer", Ctl::Edit, 3, true, "1", nullptr},
    {"positive integer zero", Ctl::Edit, 3, true, "0", "\"Cell Size\" must be a positive integer (1 or more)."},
    {"positive integer negative", Ctl::Edit, 3, true, "-5", "\"Cell Size\" must be a positive integer (1 or more)."},
    {"positive integer too large", Ctl::Edit, 3, true, "99999999999",
     "\"Cell Size\" is out of range: enter a whole number from 1 to 2147483647."},
    {"real", Ctl::Edit, 4, true, "-1.5e3", nullptr},
    {"real with comma", Ctl::Edit, 4, true, "1,5", "\"Cell Size\" must be a number."},
    {"real not finite", Ctl::Edit, 4, true, "1e999", "\"Cell Size\" must be a number."},
    {"real nan", Ctl::Edit, 4, true, "nan", "\"Cell Size\" must be a number."},
    {"real empty", Ctl::Edit, 4, true, "", "\"Cell Size\" must not be empty."},
    {"positive real", Ctl::Edit, 5, true, "0.001", nullptr},
    {"positive real zero", Ctl::Edit, 5, true, "0", "\"Cell Size\" must be a positive number (greater than 0)."},
    {"positive real negative", Ctl::Edit, 5, true, "-2", "\"Cell Size\" must be a positive number (greater than 0)."},
    {"positive real word", Ctl::Edit, 5, true, "big", "\"Cell Size\" must be a positive number (greater than 0)."},
    {"editable combo real", Ctl::EditableCombo, 4, true, "12.5", nullptr},
    {"editable combo real wrong", Ctl::EditableCombo, 4, true, "X", "\"Y Column\" must be a number."},
    {"editable combo empty", Ctl::EditableCombo, 1, true, "", "\"Y Column\" must not be empty."},
    {"drop list chosen", Ctl::DropList, 1, true, "Data", nullptr},
    {"drop list none", Ctl::DropList, 1, true, nullptr, "Please choose an item in \"View\"."},
    {"drop list none, optional", Ctl::DropList, 1, false, nullptr, nullptr},
    {"drop list integer is the choice", Ctl::DropList, 2, true, "Base Map", nullptr},
    {"drop list integer none", Ctl::DropList, 2, true, nullptr, "Please choose an item in \"View\"."},
    {"drop list positive integer chosen", Ctl::DropList, 3, true, "Base Map", nullptr},
    {"drop list real reads the item", Ctl::DropList, 4, true, "2.5", nullptr},
    {"drop list real wrong item", Ctl::DropList, 5, true, "Data",
     "\"View\" must be a positive number (greater than 0)."},
    {"list chosen", Ctl::List, 1, true, "Line 10", nullptr},
    {"list none", Ctl::List, 1, true, nullptr, "Please choose an item in \"Layer\"."},
    {"list positive real of item", Ctl::List, 5, true, "-3", "\"Layer\" must be a positive number (greater than 0)."},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, CheckKinds, ::testing::ValuesIn(kCheckCases));

// The combo box is registered before the edit although it stands below it in the form. Both are
// wrong at first, so the reported control shows that registration order decides, not layout order.
TEST(DialogChecks, FirstFailureInRegistrationOrderIsReportedAndFocused)
{
    LanguageScope english(1);
    zr::ZrScriptedUi scripted;
    ToolDialog dlg;
    dlg.name->setText(QStringLiteral("abc"));   // fails kind 5
    dlg.editable->setEditText(QString());        // fails kind 1
    dlg.ClearCheckSet();
    ASSERT_TRUE(dlg.AddCheckComboBox(1409, 1, true));
    ASSERT_TRUE(dlg.AddCheckEditBox(1133, 5, true));

    // Never shown: the checks work on a hidden dialog.
    EXPECT_EQ(dlg.CheckControlSet(), 0);
    // One message although two controls fail: the check stops at the first failure. The caption is
    // the dialog's window title.
    EXPECT_EQ(ZrUiScript::ShownMessages(), QStringList{QStringLiteral("\"Y Column\" must not be empty.")});
    EXPECT_EQ(ZrUiScript::ShownCaptions(), QStringList{QStringLiteral("Grid Settings")});
    EXPECT_EQ(dlg.focusWidget(), dlg.editable);

    // Emptying the record leaves just the message of the next call to compare. With the combo box
    // filled, the edit is now the first failure.
    ZrUiScript::ClearRecords();
    dlg.editable->setEditText(QStringLiteral("Y"));
    EXPECT_EQ(dlg.CheckControlSet(), 0);
    EXPECT_EQ(ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("\"Cell Size\" must be a positive number (greater than 0).")});
    EXPECT_EQ(dlg.focusWidget(), dlg.name);
    // The wrong text is selected as well as focused, so typing replaces it.
    EXPECT_EQ(dlg.name->selectedText(), QStringLiteral("abc"));

    ZrUiScript::ClearRecords();
    dlg.name->setText(QStringLiteral("25"));
    // Any nonzero result means that all registered checks passed; 0 means that one failed.
    EXPECT_NE(dlg.CheckControlSet(), 0);
    EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
}

// Language 0 gives the Chinese sentence, while the control's own label is quoted unchanged. The
// text is set after the registration, so the check must read the control when it runs and not when
// it is registered.
TEST(DialogChecks, ChineseMessageNamesTheControl)
{
    LanguageScope chinese(0);
    zr::ZrScriptedUi scripted;
    ToolDialog dlg;
    dlg.AddCheckEditBox(dlg.name, CZoralDialogEx::kPositiveInteger, true);
    dlg.name->setText(QStringLiteral("0"));
    EXPECT_EQ(dlg.CheckControlSet(), 0);
    EXPECT_EQ(ZrUiScript::ShownMessages(), QStringList{QStringLiteral("“Cell Size”必须是正整数（不小于1）。")});
}

// A control has at most one entry in the check set. Three rounds over two controls therefore leave
// 2 entries, not 6.
TEST(DialogChecks, RegistrationsPersistUntilClearedAndDoNotPileUp)
{
    LanguageScope english(1);
    ToolDialog dlg;
    dlg.name->setText(QStringLiteral("x"));
    // A dialog registering on every OK without clearing first.
    for (int ok = 0; ok < 3; ++ok) {
        ASSERT_TRUE(dlg.AddCheckEditBox(dlg.name, 1, true));
        ASSERT_TRUE(dlg.AddCheckComboBox(dlg.drop, 1, true));
    }
    EXPECT_EQ(dlg.CheckCount(), 2);
    // Registering again changes the kind in place and keeps the order.
    ASSERT_TRUE(dlg.AddCheckEditBox(dlg.name, 4, true));
    // The drop list has no selection and would fail too. That the edit is reported shows it kept
    // its first place, and the "must be a number" text shows that kind 4 replaced kind 1.
    auto failure = dlg.FirstFailedCheck();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->control, dlg.name);
    EXPECT_EQ(failure->message, QStringLiteral("\"Cell Size\" must be a number."));

    // An empty set has nothing to fail, even though the controls still hold wrong values.
    dlg.ClearCheckSet();
    EXPECT_EQ(dlg.CheckCount(), 0);
    EXPECT_FALSE(dlg.FirstFailedCheck().has_value());
}

// A refused registration returns false and adds no entry, as the count of 0 confirms. A control
// that is destroyed after a valid registration is a different case: its entry is passed over.
TEST(DialogChecks, BadRegistrationsAreRefusedAndDeadControlsSkipped)
{
    ToolDialog dlg;
    QLineEdit outsider;
    // The label belongs to the dialog, so it is refused for its type and not for its place.
    auto* label = new QLabel(QStringLiteral("text"), &dlg);
    EXPECT_FALSE(dlg.AddCheckEditBox(9999, 1, true));           // no such id
    EXPECT_FALSE(dlg.AddCheckEditBox(dlg.name, 0, true));        // unknown kinds
    EXPECT_FALSE(dlg.AddCheckEditBox(dlg.name, 6, true));
    EXPECT_FALSE(dlg.AddCheckEditBox(&outsider, 1, true));       // not in this dialog
    EXPECT_FALSE(dlg.AddCheckEditBox(label, 1, true));           // nothing to check in a label
    EXPECT_FALSE(dlg.AddCheckEditBox(static_cast<QWidget*>(nullptr), 1, true));
    EXPECT_EQ(dlg.CheckCount(), 0);

    ASSERT_TRUE(dlg.AddCheckEditBox(dlg.name, 1, true));
    // Destroys a control that is still registered. The edit is empty and required, so it would
    // have failed had it lived; the pointer is cleared because nothing may use it any more.
    delete dlg.name;
    dlg.name = nullptr;
    zr::ZrScriptedUi scripted;
    // The remaining entry refers to a dead control, so the whole check passes without a message.
    EXPECT_NE(dlg.CheckControlSet(), 0);
    EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
}

// A field on a tab that is not current cannot be seen or edited. The failing check must therefore
// switch the tab as well as set the focus.
TEST(DialogChecks, FailingControlOnAHiddenTabIsBroughtForward)
{
    LanguageScope english(1);
    zr::ZrScriptedUi scripted;
    CZoralDialogEx dlg;
    auto* layout = new QVBoxLayout(&dlg);
    auto* tabs = new QTabWidget(&dlg);
    layout->addWidget(tabs);
    // The pages are created without a parent because addTab hands them to the tab widget.
    auto* first = new QWidget;
    auto* second = new QWidget;
    tabs->addTab(first, QStringLiteral("General"));
    tabs->addTab(second, QStringLiteral("Advanced"));
    auto* weight = new QLineEdit(second);
    // No label stands beside this field, so the message takes its name from here.
    weight->setAccessibleName(QStringLiteral("Weight"));
    dlg.show();
    ASSERT_EQ(tabs->currentIndex(), 0);
    dlg.AddCheckEditBox(weight, CZoralDialogEx::kPositiveReal, true);
    EXPECT_EQ(dlg.CheckControlSet(), 0);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(dlg.focusWidget(), weight);
    // An empty required field is reported as empty even though the kind asks for a positive
    // number; the complaint about the value is kept for text that is there.
    EXPECT_EQ(ZrUiScript::ShownMessages(), QStringList{QStringLiteral("\"Weight\" must not be empty.")});
}

// ---------------------------------------------------------------------------
// Help

class HelpHandlerScope {
public:
    // Installs a handler that records the path and dialog of each help request. The handler is
    // static, so it serves any CZoralDialogEx, and it captures this, so it must be removed before
    // the object goes away.
    HelpHandlerScope()
    {
        CZoralDialogEx::SetHelpHandler([this](const QString& path, QWidget* dialog) {
            paths << path;
            dialogs << dialog;
        });
    }
    // Leaves no handler at all instead of restoring an earlier one, so these scopes cannot be
    // nested.
    ~HelpHandlerScope() { CZoralDialogEx::SetHelpHandler(nullptr); }
    QStringList paths;
    QList<QWidget*> dialogs;
};

// The key goes to the line edit, not to the dialog, so F1 has to work from within a child control.
// The handler receives the path as HelpPath returns it and the dialog that was asked.
TEST(DialogHelp, F1FromAChildControlAndTheHelpButtonReachTheHandler)
{
    HelpHandlerScope help;
    ToolDialog dlg;
    dlg.SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\3DVoxel.htm"));
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    dlg.name->setFocus();
    QTest::keyClick(dlg.name, Qt::Key_F1);
    ASSERT_EQ(help.paths.size(), 1);
    EXPECT_EQ(help.paths[0], dlg.HelpPath());
    EXPECT_EQ(help.dialogs[0], &dlg);
    // Other keys and F1 with a modifier are not help.
    QTest::keyClick(dlg.name, Qt::Key_F2);
    QTest::keyClick(dlg.name, Qt::Key_F1, Qt::ShiftModifier);
    // Still one request, so neither F2 nor Shift+F1 got through.
    EXPECT_EQ(help.paths.size(), 1);
    // Asking for help directly takes the same way to the handler as the key.
    dlg.ShowHelp();
    EXPECT_EQ(help.paths.size(), 2);
}

// Both the main window's action and the pane want F1. Qt tries window shortcuts before it delivers
// a key press, unless a widget claims the key first by accepting the ShortcutOverride event. The
// pane must win: its path is recorded once and the action is not triggered.
TEST(DialogHelp, DockedDialogTakesF1BeforeTheMainWindowShortcut)
{
    HelpHandlerScope help;
    QMainWindow frame;
    int manuals = 0;
    auto* manual = frame.addAction(QStringLiteral("Help"));
    manual->setShortcut(QKeySequence(Qt::Key_F1));
    QObject::connect(manual, &QAction::triggered, [&manuals] { ++manuals; });
    auto* pane = new CZoralDialogEx(&frame);
    // A dialog is a window of its own by default. This flag turns it into an ordinary child, so it
    // shares the frame's window and its shortcuts.
    pane->setWindowFlags(Qt::Widget);
    pane->SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\Layers.htm"));
    auto* edit = new QLineEdit(pane);
    frame.setCentralWidget(pane);
    frame.show();
    // Shortcuts depend on the active window, so the frame has to be on screen before it is
    // activated and the key is sent.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QApplication::setActiveWindow(&frame);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(help.paths, QStringList{pane->HelpPath()});
    EXPECT_EQ(manuals, 0);
}

// The first ShowHelp runs without a handler and must do nothing. The second has a handler but no
// path, and still reaches it with an empty string, so dealing with an empty path is left to the
// handler.
TEST(DialogHelp, NoHandlerAndEmptyPathAreHarmless)
{
    CZoralDialogEx::SetHelpHandler(nullptr);
    CZoralDialogEx dlg;
    dlg.ShowHelp();
    HelpHandlerScope help;
    dlg.ShowHelp();
    EXPECT_EQ(help.paths, QStringList{QString()});
}

struct HelpCase {
    const char* path;
    // Relative file of the topic, empty when the path names none that can be used.
    const char* topic;
    // Relative file of the home page, which is filled in even when there is no topic.
    const char* home;
};

// The part before "::" gives the folder, without ".chm", and the rest gives the page:
// "help\Other.chm::A.htm" becomes help/Other/A.htm. Backslashes turn into slashes, a leading blank
// or slash is dropped, and a missing ".htm" is added. A page that is just ".htm", or a path that
// climbs with "..", yields an empty topic, and so does text without a separator.
TEST(DialogHelp, IrregularPathsParse)
{
    const HelpCase cases[] = {
        {"", "", "help/Zoral Help/HomePage.htm"},
        {"help\\Zoral Help.chm::", "", "help/Zoral Help/HomePage.htm"},
        {"help\\Zoral Help.chm::3DFolder\\.htm", "", "help/Zoral Help/HomePage.htm"},
        {"help\\Zoral Help.chm:: 3DFolder\\3DVectorBody.htm", "help/Zoral Help/3DFolder/3DVectorBody.htm",
         "help/Zoral Help/HomePage.htm"},
        {"help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\SelectChannels",
         "help/Zoral Help/DataBaseToolsFolder/ColumnToolsFolder/SelectChannels.htm", "help/Zoral Help/HomePage.htm"},
        {"help\\Zoral Help.chm::/MapFolder/Grid.htm", "help/Zoral Help/MapFolder/Grid.htm",
         "help/Zoral Help/HomePage.htm"},
        {"help\\Zoral Help.chm::..\\..\\etc\\passwd", "", "help/Zoral Help/HomePage.htm"},
        {"help\\Other.chm::A.htm", "help/Other/A.htm", "help/Other/HomePage.htm"},
        {"..\\Zoral Help.chm::A.htm", "", "help/Zoral Help/HomePage.htm"},
        {"no separator at all", "", "help/Zoral Help/HomePage.htm"},
    };
    for (const HelpCase& c : cases) {
        const auto parsed = CZoralDialogEx::ParseHelpTopic(QString::fromUtf8(c.path));
        EXPECT_EQ(parsed.topic, QString::fromUtf8(c.topic)) << c.path;
        EXPECT_EQ(parsed.home, QString::fromUtf8(c.home)) << c.path;
    }
}

// The folder on disk is DataBaseToolsFolder but the request spells it DatabaseToolsFolder. The
// result must carry the spelling on disk, which matters where file names are case sensitive.
TEST(DialogHelp, ResolveIgnoresCaseAndFallsBackToTheHomePage)
{
    zrtest::ScratchDir dir;
    const QString base = dir.Path() + QStringLiteral("/");
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("help/Zoral Help/DataBaseToolsFolder/LineTools")));
    const QString topic = base + QStringLiteral("help/Zoral Help/DataBaseToolsFolder/LineTools/Split.htm");
    // Empty files are enough, because the test compares paths and not contents.
    for (const QString& f : {topic, base + QStringLiteral("help/Zoral Help/HomePage.htm")}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(CZoralDialogEx::ResolveHelpFile(
                  base, QStringLiteral("help\\Zoral Help.chm::DatabaseToolsFolder\\LineTools\\Split.htm")),
              topic);
    const QString home = base + QStringLiteral("help/Zoral Help/HomePage.htm");
    EXPECT_EQ(CZoralDialogEx::ResolveHelpFile(base, QStringLiteral("help\\Zoral Help.chm::Missing\\Topic.htm")), home);
    EXPECT_EQ(CZoralDialogEx::ResolveHelpFile(base, QString()), home);
    // With no home page under the base folder there is nothing to fall back on, and the result is
    // an empty string.
    EXPECT_EQ(CZoralDialogEx::ResolveHelpFile(base + QStringLiteral("nowhere/"), QString()), QString());
}

// ---------------------------------------------------------------------------
// Placement

TEST(DialogPlacement, RangeIsOrderedAndNonFiniteRefused)
{
    CZoralDialogEx dlg;
    EXPECT_FALSE(dlg.HasRange());
    // The arguments are two x values followed by two y values, and each pair is put in order
    // separately: 30 and 10 become xMin 10 and xMax 30.
    ASSERT_TRUE(dlg.SetRange(30.0, 10.0, 5.0, -5.0));
    auto r = dlg.GetRange();
    EXPECT_EQ(r.xMin, 10.0);
    EXPECT_EQ(r.xMax, 30.0);
    EXPECT_EQ(r.yMin, -5.0);
    EXPECT_EQ(r.yMax, 5.0);
    // A click.
    ASSERT_TRUE(dlg.SetRange(7.5, 7.5, 2.0, 2.0));
    // Equal corners are a valid range of zero size, not an error.
    EXPECT_EQ(dlg.GetRange().xMin, dlg.GetRange().xMax);
    EXPECT_FALSE(dlg.SetRange(std::nan(""), 1.0, 0.0, 1.0));
    EXPECT_FALSE(dlg.SetRange(0.0, HUGE_VAL, 0.0, 1.0));
    // The two refused calls, one with a NaN and one with an infinity, must leave the previous
    // range in place.
    EXPECT_EQ(dlg.GetRange().xMin, 7.5);
}

// The anchor is the wanted top left corner, moved just far enough to fit. A 300 wide window asked
// for at x 900 on a 1000 wide screen goes to 1000 - 300 = 700. When the window is larger than the
// screen, the left and top edges win, giving 0, 0. The INT_MAX row demands that adding the size to
// the anchor does not overflow.
TEST(DialogPlacement, FitTopLeftKeepsTheWindowOnTheScreen)
{
    // The expected corners are based on the width and height, 1000 and 800. QRect's right() and
    // bottom() give 999 and 799, one less, so arithmetic with them needs that correction.
    const QRect screen(0, 0, 1000, 800);
    struct Case {
        QSize size;
        QPoint anchor;
        QPoint expected;
    } cases[] = {
        {{300, 200}, {100, 100}, {100, 100}},      // fits where asked
        {{300, 200}, {900, 100}, {700, 100}},      // past the right edge
        {{300, 200}, {100, 750}, {100, 600}},      // past the bottom
        {{300, 200}, {-50, -20}, {0, 0}},          // left of / above the screen
        {{1200, 900}, {500, 500}, {0, 0}},         // larger than the screen: title bar stays on it
        {{300, 200}, {INT_MAX, INT_MAX}, {700, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CZoralDialogEx::FitTopLeft(c.size, c.anchor, screen), c.expected)
            << c.anchor.x() << "," << c.anchor.y();
    // A screen not at the origin.
    EXPECT_EQ(CZoralDialogEx::FitTopLeft({300, 200}, {1900, 10}, QRect(1000, 50, 1000, 800)), QPoint(1700, 50));
}

// Anchors the dialog at the bottom right corner of the usable screen area, where nearly all of it
// would hang outside unless it is moved.
TEST(DialogPlacement, PlaceWithinScreenOnTheRealScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect avail = screen->availableGeometry();
    CZoralDialogEx dlg;
    dlg.resize(300, 200);
    dlg.PlaceWithinScreen(avail.bottomRight());
    dlg.show();
    // Read after show, since the window system adds the title bar and borders at that point, and
    // they have to fit on the screen too.
    const QRect frame = dlg.frameGeometry();
    EXPECT_TRUE(avail.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                       << frame.height();
}

} // namespace

// A field laid out with a button beside it has no buddy label: the message
// still names it by the label of its form or grid row, never by its id.
TEST(DialogChecks, AFieldBesideAButtonIsNamedByItsRowLabel)
{
    LanguageScope english(1);
    zr::ZrScriptedUi scripted;
    CZoralDialogEx dlg;
    auto* outer = new QVBoxLayout(&dlg);
    auto* form = new QFormLayout;
    auto* file = new QLineEdit(&dlg);
    auto* row = new QHBoxLayout;
    row->addWidget(file);
    row->addWidget(new QPushButton(QStringLiteral("Browse"), &dlg));
    // The row's field is a layout and not a widget, so the form cannot tie the label to the edit.
    // The name has to be found by going from the edit through its nested layout to the row.
    form->addRow(QStringLiteral("Section Grid"), row);
    outer->addLayout(form);
    auto* grid = new QGridLayout;
    auto* depth = new QLineEdit(&dlg);
    // A grid layout does not link its cells, so the label is found by its place to the left in the
    // same row. The message shows "Depth Array", without the ampersand and the colon.
    grid->addWidget(new QLabel(QStringLiteral("Depth &Array:"), &dlg), 0, 0);
    grid->addWidget(depth, 0, 1);
    outer->addLayout(grid);
    // Both checks are registered by id, yet the numbers must not turn up in the messages.
    dlg.SetControlId(file, 2234);
    dlg.SetControlId(depth, 2235);
    ASSERT_TRUE(dlg.AddCheckEditBox(2234, 1, true));
    ASSERT_TRUE(dlg.AddCheckEditBox(2235, 1, true));

    EXPECT_EQ(dlg.CheckControlSet(), 0);
    // Filling the first field moves the failure on to the second. The record is not cleared in
    // between, so the final comparison sees both messages in order.
    file->setText(QStringLiteral("a.grd"));
    EXPECT_EQ(dlg.CheckControlSet(), 0);
    EXPECT_EQ(ZrUiScript::ShownMessages(), (QStringList{QStringLiteral("\"Section Grid\" must not be empty."),
                                                         QStringLiteral("\"Depth Array\" must not be empty.")}));
}
