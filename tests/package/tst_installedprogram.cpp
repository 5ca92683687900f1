// The program installed by the package: its commands, its launcher, its start-at-login entry,
// its updater, and its profile lock shared with a copy run from a build folder.

#include "autostart.h"
#include "consolesimulator.h"
#include "kivanorun.h"
#include "launcher.h"
#include "notifypages.h"
#include "singleinstance.h"
#include "testhome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <memory>

namespace {

const QString kInstalled = QStringLiteral("/usr/bin/kivano");
const QString kBuildTree = QStringLiteral(KIVANO_BUILD_TREE_EXECUTABLE);

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray digest(const QString& path) {
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
}

// A profile that starts quietly: the first-launch notice counts as sent.
void prepareProfile(const QString& home, const QList<std::pair<QString, QVariant>>& values = {}) {
    QDir().mkpath(home + QStringLiteral("/.Kivano"));
    QSettings ini(home + QStringLiteral("/.Kivano/Kivano.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Kivano/Options/FirstLaunch"), true);
    for (const auto& [key, value] : values)
        ini.setValue(key, value);
}

QString iniValue(const QString& home, const QString& key) {
    return QSettings(home + QStringLiteral("/.Kivano/Kivano.ini"), QSettings::IniFormat)
        .value(key)
        .toString();
}

// The program started as the desktop starts it, offscreen, with HOME at `home`.
std::unique_ptr<QProcess> startKivano(const QString& executable, const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->start(executable, {});
    return process;
}

// SIGTERM ends the event loop: the run must end as a normal one.
bool endsNormally(QProcess& process) {
    process.terminate();
    return process.waitForFinished(15000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

class TestInstalledProgram : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!QFileInfo(kInstalled).isExecutable())
            QSKIP("the package is not installed (scripts/package-check installs it)");
    }

    void commandsNeedNoDisplay_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"line", "invoices", "telephony"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void commandsNeedNoDisplay() {
        QFETCH(QString, kind);
        TestHome home;
        const KivanoRun version = runKivano(kInstalled, {QStringLiteral("--version")}, home.path());
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out.trimmed(), QByteArray("Kivano 4.0"));

        const KivanoRun extract = runKivano(
            kInstalled,
            {QStringLiteral("--extract"), kind, QStringLiteral(FIXTURES "/") + kind + ".html"},
            home.path());
        QCOMPARE(extract.exitCode, 0);
        QCOMPARE(QJsonDocument::fromJson(extract.out),
                 QJsonDocument::fromJson(readFile(QStringLiteral(FIXTURES "/") + kind + ".json")));
        QVERIFY(!QFileInfo::exists(home.dataPath())); // no profile touched
    }

    // The launcher starts this very program; a copy in a build folder is not the installed one.
    void launcherStartsTheInstalledProgram() {
        const std::optional<platform::InstalledLauncher> launcher =
            platform::installedLauncher(kInstalled);
        QVERIFY(launcher);
        QCOMPARE(launcher->path, QStringLiteral("/usr/share/applications/kivano.desktop"));
        QCOMPARE(platform::autostartExec(kInstalled), QStringLiteral("kivano"));
        QVERIFY(!platform::installedLauncher(kBuildTree));
        QCOMPARE(platform::autostartExec(kBuildTree), u'"' + kBuildTree + u'"');
    }

    // An entry written by a copy whose build folder has since been removed: the installed
    // program, started with "start at login" on, writes it again for itself.
    void staleAutostartEntryIsWrittenAgain() {
        TestHome home;
        prepareProfile(home.path(), {{QStringLiteral("Kivano/Options/AutoStart"), true}});
        const QString entry = platform::autostartEntryPath();
        QDir().mkpath(QFileInfo(entry).absolutePath());
        QFile stale(entry);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("[Desktop Entry]\nType=Application\nName=Kivano\n"
                    "Exec=\"/tmp/gone-build-folder/app/kivano\"\n");
        stale.close();
        QVERIFY(platform::autostartEntryIsStale(entry));

        std::unique_ptr<QProcess> kivano = startKivano(kInstalled, home.path());
        QTRY_COMPARE_WITH_TIMEOUT(platform::desktopEntryExec(entry), QStringLiteral("kivano"),
                                  20000);
        QVERIFY(!platform::autostartEntryIsStale(entry));
        QVERIFY(endsNormally(*kivano));
    }

    // A newer version announced: the installed program is never replaced nor even downloaded;
    // the user is told to use the package manager, and the version counts as told.
    void updateIsLeftToThePackageManager() {
        TestHome home;
        ConsoleSimulator simulator;
        QVERIFY(simulator.start());
        const QString maker = simulator.makerBase().toString();
        simulator.setMakerPage(sim::notify::kNoticePath,
                               sim::notify::NoticeFileBuilder()
                                   .program(QStringLiteral("4.1"), maker + "update/kivano%1",
                                            QStringLiteral("Kivano 4.1 est disponible"))
                                   .bytes());
        prepareProfile(
            home.path(),
            {{QStringLiteral("Servers/MakerBase"), maker},
             {QStringLiteral("Servers/ConsoleBase"), simulator.consoleBase().toString()},
             {QStringLiteral("Servers/ConsoleLogin"), simulator.consoleLoginUrl().toString()}});
        const QByteArray before = digest(kInstalled);

        std::unique_ptr<QProcess> kivano = startKivano(kInstalled, home.path());
        QTRY_COMPARE_WITH_TIMEOUT(iniValue(home.path(), QStringLiteral("Version/Kivano")),
                                  QStringLiteral("4.1"), 30000);
        QVERIFY(simulator.count(sim::notify::kNoticePath) >= 1);
        QVERIFY(endsNormally(*kivano));
        for (const auto& request : simulator.received())
            QVERIFY2(!request.path.contains("update/"), request.path.constData());
        QCOMPARE(digest(kInstalled), before);
        QCOMPARE(QDir(QStringLiteral("/usr/bin")).entryList({QStringLiteral("kivano*")}),
                 QStringList{QStringLiteral("kivano")});
    }

    // One running copy per profile, whichever executable: the build folder's copy started on
    // the installed program's profile raises it and ends; on another profile it runs.
    void installedAndBuildTreeCopiesShareTheProfileLock() {
        TestHome home;
        QTemporaryDir otherHome;
        prepareProfile(home.path());
        prepareProfile(otherHome.path());

        std::unique_ptr<QProcess> installed = startKivano(kInstalled, home.path());
        const SingleInstance installedProfile(home.dataPath());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(installedProfile.lockFilePath()), 15000);

        std::unique_ptr<QProcess> second = startKivano(kBuildTree, home.path());
        QVERIFY(second->waitForFinished(15000));
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(second->readAllStandardOutput().contains("déjà lancé"));

        std::unique_ptr<QProcess> beside = startKivano(kBuildTree, otherHome.path());
        const SingleInstance otherProfile(otherHome.path() + QStringLiteral("/.Kivano"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(otherProfile.lockFilePath()), 15000);
        QCOMPARE(installed->state(), QProcess::Running);
        QVERIFY(endsNormally(*beside));
        QVERIFY(endsNormally(*installed));
    }
};

QTEST_GUILESS_MAIN(TestInstalledProgram)
#include "tst_installedprogram.moc"
