#pragma once
// Small helpers shared by the tests: fixture files and scratch folders.
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

namespace zrtest {

// Absolute path of a fixture under tests/data.
QString DataPath(const QString& relative);

// A scratch folder removed when the object goes away.
class ScratchDir {
public:
    ScratchDir();
    QString Path() const { return m_dir.path(); }
    QString File(const QString& name) const { return m_dir.filePath(name); }
private:
    QTemporaryDir m_dir;
};

// Closes any modal dialog still open every `intervalMs`, so a test that
// opens one by mistake fails instead of hanging.
class ModalCloser {
public:
    explicit ModalCloser(int intervalMs = 2000);
private:
    QTimer m_timer;
};

} // namespace zrtest
