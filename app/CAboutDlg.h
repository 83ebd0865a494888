#pragma once
// "About Zoral": the product title, the release date and a link to the
// maker's web site.
#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    QString TitleText() const;
    QString ReleaseDateText() const;
    QString LinkAddress() const;

    // The implementer's values shown by the box.
    static QString Version();
    static QString ReleaseDate();
    static QString WebAddress();

private:
    QLabel* m_title = nullptr;
    QLabel* m_releaseDate = nullptr;
    QLabel* m_link = nullptr;
};
