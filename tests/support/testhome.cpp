#include "testhome.h"

#include "options.h"
#include "settings.h"

TestHome::TestHome()
    : previousHome(qgetenv("HOME"))
    , hadHome(qEnvironmentVariableIsSet("HOME")) {
    Q_ASSERT(dir.isValid());
    qputenv("HOME", QFile::encodeName(dir.path()));
    clearSettingOverrides();
    reloadOptions();
}

TestHome::~TestHome() {
    reloadOptions();
    clearSettingOverrides();
    if (hadHome)
        qputenv("HOME", previousHome);
    else
        qunsetenv("HOME");
}

void TestHome::reloadOptions() {
    Options::releaseInstance();
}
