#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A private home folder for a test: HOME and the XDG folders point into a fresh temporary
// folder and the shared settings object is rebuilt on it. The previous environment comes back
// when it goes out of scope, so windows that write settings must be closed before that.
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
    struct SavedVariable {
        const char* name;
        std::optional<QByteArray> value;
    };

    QTemporaryDir dir;
    QList<SavedVariable> saved;
};

// Ends, as it goes out of scope, a demo started inside a TestHome: the data folder is the
// home's again and the settings are read from there.
struct DemoProfileReset {
    DemoProfileReset() = default;
    ~DemoProfileReset();
    DemoProfileReset(const DemoProfileReset&) = delete;
    DemoProfileReset& operator=(const DemoProfileReset&) = delete;
};
