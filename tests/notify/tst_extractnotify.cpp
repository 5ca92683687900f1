/*
 * Runs the built kivano program as a child process with `--extract KIND FILE` on saved pages. It
 * parses standard output as JSON and compares it as an object with the matching expected JSON
 * file, so key order and spacing do not matter. FIXTURES and KIVANO_EXECUTABLE are string literal
 * macros joined at compile time. A last check asks for `--help` and looks for each kind name in
 * the output. No widgets are used, so QTEST_GUILESS_MAIN is enough.
 */
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

// `kivano --extract` on saved pages of the background information.
class TestExtractNotify : public QObject {
    Q_OBJECT

private slots:
    void kinds_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("expected");
        QTest::newRow("voicemailcount") << "voicemailcount"
                                        << "voicemail.html"
                                        << "voicemail.json";
        // The same promova page serves as input for voicemailcount, to check the output when the
        // page has no message table.
        QTest::newRow("no table") << "voicemailcount"
                                  << "promova.html"
                                  << "voicemail-promova.json";
        QTest::newRow("notices") << "notices"
                                 << "notices.ini"
                                 << "notices.json";
        QTest::newRow("promova") << "promova"
                                 << "promova.html"
                                 << "promova.json";
    }

    void kinds() {
        QFETCH(QString, kind);
        QFETCH(QString, fixture);
        QFETCH(QString, expected);
        QFile view(QStringLiteral(FIXTURES "/") + expected);
        QVERIFY(view.open(QIODevice::ReadOnly));
        QProcess kivano;
        kivano.start(QStringLiteral(KIVANO_EXECUTABLE),
                     {"--extract", kind, QStringLiteral(FIXTURES "/") + fixture});
        // The child process gets 20 seconds and must exit with code 0 before its output is
        // compared.
        QVERIFY(kivano.waitForFinished(20000));
        QCOMPARE(kivano.exitCode(), 0);
        const QJsonObject printed =
            QJsonDocument::fromJson(kivano.readAllStandardOutput()).object();
        QCOMPARE(printed, QJsonDocument::fromJson(view.readAll()).object());
    }

    void helpListsTheKinds() {
        QProcess kivano;
        kivano.start(QStringLiteral(KIVANO_EXECUTABLE), {"--help"});
        QVERIFY(kivano.waitForFinished(20000));
        const QByteArray help = kivano.readAllStandardOutput();
        // A plain substring search on the help text for each of the three kind names.
        for (const char* kind : {"voicemailcount", "notices", "promova"})
            QVERIFY2(help.contains(kind), kind);
    }
};

QTEST_GUILESS_MAIN(TestExtractNotify)
#include "tst_extractnotify.moc"
