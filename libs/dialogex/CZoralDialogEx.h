#pragma once
// CZoralDialogEx: the base of every tool dialog of the program.
//
// It gives a dialog three things:
//
// 1. Help. The derived constructor calls SetHelpPath() with a topic path of the
//    form "help\Zoral Help.chm::Folder\Topic.htm". F1 anywhere inside the
//    dialog, or a "Help" button wired to ShowHelp(), hands that path to the
//    help handler the application installs with SetHelpHandler() (libraries do
//    not know where the program's help lives). Paths are often irregular
//    (empty, without a topic, with stray blanks, with other letter case than
//    the files on disk); ParseHelpTopic() and ResolveHelpFile() accept all of
//    them and fall back to the help's home page.
//
// 2. Input checks. On OK a dialog registers the controls to check and runs
//    them:
//
//        ClearCheckSet();
//        AddCheckEditBox(m_nameEdit, CZoralDialogEx::kTextNotEmpty, true);
//        AddCheckComboBox(m_sizeCombo, CZoralDialogEx::kPositiveReal, true);
//        if (!CheckControlSet())
//            return;              // the user has been told; the dialog stays open
//
//    CheckControlSet() runs the checks in registration order, stops at the
//    first failure, tells the user which control failed (through the
//    message-box seam, so tests can answer it) and moves the focus to that
//    control, switching tab pages where needed. Registrations persist until
//    ClearCheckSet(): a dialog may register once at start-up and check on
//    every OK. Registering a control again replaces its earlier registration
//    in place, so dialogs that register on every OK without clearing do not
//    pile up checks. FirstFailedCheck() runs the same checks silently.
//    AddCheckEditBox and AddCheckComboBox are interchangeable: the check reads
//    each control the way its type requires (see AddCheckEditBox).
//
// 3. Placement. A placing dialog (title block, scale bar, north arrow) is
//    created hidden and modeless, given the picked page rectangle with
//    SetRange() (a click gives x, x, y, y), shown, and reads GetRange() on OK.
//    PlaceWithinScreen() moves a dialog next to a screen point without letting
//    any part of it leave the screen.
//
// The base works modal (exec()), modeless top-level, and as a child widget
// inside a docking pane. Nothing in it depends on the dialog having been
// shown: every check runs on a hidden dialog, which is how the tests drive it.
// All of it is for the UI thread only.
#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class CZoralDialogEx : public QDialog {
    Q_OBJECT
public:
    // The check kinds (STRING_CHECK_TYPE). Callers pass either these names
    // or the plain numbers 1 to 5.
    enum CheckKind : int {
        kTextNotEmpty = 1,
        kInteger = 2,
        kPositiveInteger = 3,
        kReal = 4,
        kPositiveReal = 5,
    };

    explicit CZoralDialogEx(QWidget* parent = nullptr);
    ~CZoralDialogEx() override;

    // ---- Help ---------------------------------------------------------------

    // Receives the dialog's help path and the dialog (as parent for any
    // message). Installed once by the application.
    using HelpHandler = std::function<void(const QString& helpPath, QWidget* dialog)>;
    static void SetHelpHandler(HelpHandler handler);

    void SetHelpPath(const QString& path) { m_helpPath = path; }
    QString HelpPath() const { return m_helpPath; }

    // The command whose run made this dialog (0 when none is known), so that
    // its help can open that command's entry in the command reference. The
    // application marks the command it runs with a CommandScope; a dialog
    // made meanwhile keeps the innermost one's id.
    int CommandId() const { return m_commandId; }
    class CommandScope {
    public:
        explicit CommandScope(int id);
        ~CommandScope();
        CommandScope(const CommandScope&) = delete;
        CommandScope& operator=(const CommandScope&) = delete;

    private:
        int m_previous;
    };

    // Where a help path points, as a path relative to the program folder with
    // '/' separators: "help\Zoral Help.chm::A\B.htm" gives
    // "help/Zoral Help/A/B.htm" (a compiled help's topics are kept as an HTML
    // folder named after it). Blanks around parts are dropped and a topic
    // without a suffix gets ".htm". `topic` is empty when the path names no
    // topic (empty path, bare "help\Zoral Help.chm::", "Folder\.htm") or an
    // unusable one (".." parts); `home` is then still the help's home page
    // "help/Zoral Help/HomePage.htm" (that of the help named in the path when
    // there is one).
    struct HelpTopic {
        QString topic;
        QString home;
    };
    static HelpTopic ParseHelpTopic(const QString& helpPath);

    // The file to open for a help path below `programFolder`: the topic's
    // file, matched part by part ignoring letter case (the help's folders are
    // spelt both "DataBaseToolsFolder" and "DatabaseToolsFolder"); else the
    // home page when it exists; else an empty text.
    static QString ResolveHelpFile(const QString& programFolder, const QString& helpPath);
    // Only the topic's own file, matched the same way; empty when the path
    // names no topic or its file is missing.
    static QString ResolveHelpTopic(const QString& programFolder, const QString& helpPath);

public slots:
    // F1 and "Help" buttons: hands the help path to the installed handler.
    // Without a handler nothing happens.
    void ShowHelp();

public:
    // ---- Input checks -------------------------------------------------------

    // Forgets every registered check.
    void ClearCheckSet();

    // Registers one control. `kind` is a CheckKind (1..5); with `required`
    // false an empty control passes and only a filled one must fit the kind.
    // The control must be this dialog or inside it. It is read as:
    //   - QLineEdit, editable QComboBox, spin boxes, QPlainTextEdit, QTextEdit:
    //     its text; numbers are C-locale numbers with optional blanks around;
    //   - drop-list QComboBox and item views (lists, tables, trees): the
    //     selected item. No selection counts as empty. A selection passes the
    //     text and integer kinds (the caller uses the item's index); the real
    //     kinds check the selected item's text.
    // `name` is how the message names the control; empty takes the text of the
    // label whose buddy it is, else its accessible name, else its object name.
    // Returns false (and registers nothing) for an unknown kind, a control
    // outside the dialog or a control of another type.
    bool AddCheckEditBox(QWidget* control, int kind, bool required, const QString& name = QString());
    bool AddCheckComboBox(QWidget* control, int kind, bool required, const QString& name = QString());
    // The same, by control id (SetControlId); false when no control has the id.
    bool AddCheckEditBox(int controlId, int kind, bool required);
    bool AddCheckComboBox(int controlId, int kind, bool required);

    // Runs the registered checks in order. Non-zero when all pass; otherwise
    // shows one message naming the first failing control, focuses it and
    // returns 0. Controls destroyed since registration are skipped; disabled
    // and hidden ones are checked like any other, so register only what the
    // user can fill in.
    int CheckControlSet();

    struct CheckFailure {
        QWidget* control = nullptr;
        QString name;    // the control's name as shown to the user
        QString message; // the message in the current language
    };
    // The first failing check, without telling the user; empty when all pass.
    std::optional<CheckFailure> FirstFailedCheck() const;
    int CheckCount() const { return static_cast<int>(m_checks.size()); }

    // ---- Control ids --------------------------------------------------------

    // Gives a control the numeric id the dialog's code refers to it by.
    static void SetControlId(QWidget* control, int id);
    // The id given by SetControlId, or -1.
    static int ControlId(const QWidget* control);
    // The control of this dialog with that id, or null.
    QWidget* GetDlgItem(int id) const;

    // ---- Placement ----------------------------------------------------------

    // The picked rectangle in page units. Reversed bounds (a drag from right
    // to left or bottom to top) are put in order. Non-finite values are
    // refused (false) and leave the range unchanged.
    struct PageRange {
        double xMin = 0.0;
        double xMax = 0.0;
        double yMin = 0.0;
        double yMax = 0.0;
    };
    bool SetRange(double xMin, double xMax, double yMin, double yMax);
    bool HasRange() const { return m_hasRange; }
    PageRange GetRange() const { return m_range; }

    // Moves the dialog so that its top-left corner is at `globalAnchor`, or as
    // near as the available area of that point's screen allows. Called on a
    // hidden dialog, it fits the dialog again with its frame when shown.
    void PlaceWithinScreen(const QPoint& globalAnchor);
    // The top-left corner for a window of `size` placed at `anchor` inside
    // `available`: shifted left/up just enough to fit, never past the area's
    // top-left corner (a window larger than the area keeps its title bar on it).
    static QPoint FitTopLeft(const QSize& size, const QPoint& anchor, const QRect& available);

protected:
    // Claims F1 before application shortcuts see it (a dialog docked in the
    // main window would otherwise trigger the main window's manual), then
    // shows the dialog's help; completes a placement made while hidden.
    // Derived dialogs overriding event() call this.
    bool event(QEvent* e) override;

private:
    struct Check {
        QPointer<QWidget> control;
        int kind = kTextNotEmpty;
        bool required = true;
        QString name;
    };
    bool AddCheck(QWidget* control, int kind, bool required, const QString& name);
    QString ControlName(const Check& check) const;
    std::optional<QString> CheckOne(const Check& check) const;
    void FocusControl(QWidget* control);

    QString m_helpPath;
    int m_commandId = 0;
    std::vector<Check> m_checks;
    PageRange m_range;
    bool m_hasRange = false;
    std::optional<QPoint> m_pendingAnchor;
};
