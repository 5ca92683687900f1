/*
 * Builds a temporary home for a test. The constructor saves HOME and the XDG variables, points
 * them into a temporary folder, clears the setting overrides and drops the shared settings object.
 * The destructor undoes this. DemoProfileReset clears the data path override and drops the
 * settings again.
 */
#include "testhome.h"

#include "options.h"
#include "settings.h"

#include <QFile>

namespace {

// The folders a program finds the user's files through, relative to the home.
const QList<QPair<const char*, QString>> kHomeVariables = {
    {"HOME", QString()},
    {"XDG_CONFIG_HOME", QStringLiteral("/.config")},
    {"XDG_DATA_HOME", QStringLiteral("/.local/share")},
    {"XDG_STATE_HOME", QStringLiteral("/.local/state")},
};

} // namespace

TestHome::TestHome() {
    Q_ASSERT(dir.isValid());
    for (const auto& [name, relative] : kHomeVariables) {
        saved.append({name, qEnvironmentVariableIsSet(name)
                                ? std::optional<QByteArray>(qgetenv(name))
                                : std::nullopt});
        qputenv(name, QFile::encodeName(dir.path() + relative));
    }
    clearSettingOverrides();
    reloadOptions();
}

TestHome::~TestHome() {
    // The settings object built on the temporary home is dropped before the variables come back,
    // so the next one reads the restored home.
    reloadOptions();
    clearSettingOverrides();
    for (const SavedVariable& variable : saved) {
        if (variable.value)
            qputenv(variable.name, *variable.value);
        else
            qunsetenv(variable.name);
    }
}

void TestHome::reloadOptions() {
    Options::releaseInstance();
}

DemoProfileReset::~DemoProfileReset() {
    setUserDataPathOverride(QString());
    TestHome::reloadOptions();
}
