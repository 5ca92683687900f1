/*
 * Runs the built program with `--extract router` or `--extract wifi` on each HTML fixture and
 * checks the JSON it prints twice: against the .json fixture of the same name, and against
 * routerView or wifiView of the page read in this process. The child runs without display
 * variables and with HOME set to a temporary directory, and no .Kivano directory may appear there
 * afterwards.
 */
#include "routerpage.h"
#include "routerviews.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// `kivano --extract router|wifi FILE`, run as a separate program the way a user would.
class TestRouterExtract : public QObject {
    Q_OBJECT

private:
    // One temporary home for the whole test object, shared by every fixture run and removed when
    // the object is destroyed.
    QTemporaryDir home;

    static QByteArray readFile(const QString& path) {
        QFile file(path);
        // An unreadable file gives empty bytes, which makes the expected object empty and fails
        // the check below.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void fixtures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fixture");
        for (const char* name : {"router", "router-edges", "router-noform"})
            QTest::newRow(name) << "router" << QString::fromLatin1(name);
        for (const char* name : {"wifi", "wifi-edges", "wifi-nochannel"})
            QTest::newRow(name) << "wifi" << QString::fromLatin1(name);
    }

    // Each fixture page gives the object written beside it, and the same as the pure view.
    void fixtures() {
        QFETCH(QString, kind);
        QFETCH(QString, fixture);
        const QString page = QStringLiteral(FIXTURES "/%1.html").arg(fixture);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With no platform or display variable, the extraction has no display to open and must
        // still finish.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("HOME"), home.path());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KIVANO_EXECUTABLE), {QStringLiteral("--extract"), kind, page});
        // Waits at most sixty seconds for the child to end.
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        const QJsonObject shown = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        const QJsonObject expected =
            QJsonDocument::fromJson(readFile(QStringLiteral(FIXTURES "/%1.json").arg(fixture)))
                .object();
        QVERIFY(!expected.isEmpty());
        QCOMPARE(shown, expected);
        const QByteArray bytes = readFile(page);
        // The same page read by the library in this process must give the same object the program
        // printed.
        QCOMPARE(shown, kind == QLatin1String("router") ? routerView(readRouterPage(bytes))
                                                        : wifiView(readWifiPage(bytes)));
        QVERIFY(!QDir(home.path() + QStringLiteral("/.Kivano")).exists());
    }
};

QTEST_MAIN(TestRouterExtract)
#include "tst_routerextract.moc"
