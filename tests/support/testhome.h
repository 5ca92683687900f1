#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A private home folder for a test: HOME points at a fresh temporary folder and the shared
// settings object is rebuilt on it. The previous HOME comes back when it goes out of scope.
class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    QString path() const { return dir.path(); }
    QString dataPath() const { return dir.path() + QStringLiteral("/.Kivano"); }
    QString iniPath() const { return dataPath() + QStringLiteral("/Kivano.ini"); }

    // Drops the shared settings object so the next Options::instance() reads the file again.
    static void reloadOptions();

private:
    QTemporaryDir dir;
    QByteArray previousHome;
    bool hadHome = false;
};
