#include "autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

QString autostartEntryPath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/Kivano.desktop");
}

QString desktopExecArgument(const QString& argument) {
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // In an Exec value a literal percent sign is written twice, and the quoted string's
    // backslashes are escaped once more by the desktop-entry string rules.
    quoted.replace(u'%', QStringLiteral("%%"));
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return u'"' + quoted + u'"';
}

void setAutostartEntry(bool enabled, const QString& executablePath) {
    const QString path = autostartEntryPath();
    if (QFileInfo::exists(path) && !QFile::remove(path))
        qWarning("Could not remove the autostart entry %s", qPrintable(path));
    if (!enabled)
        return;

    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning("Could not write the autostart entry %s", qPrintable(path));
        return;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Kivano\n"
                                         "Comment=Compagnon des abonnés Orvane\n"
                                         "Exec=%1\n"
                                         "Icon=kivano\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(desktopExecArgument(executablePath));
    file.write(entry.toUtf8());
    if (!file.commit())
        qWarning("Could not write the autostart entry %s", qPrintable(path));
}

} // namespace platform
