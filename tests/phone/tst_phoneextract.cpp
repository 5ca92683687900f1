// `kivano --extract` for the telephony kinds, run as a separate program the way a user would:
// each fixture gives the JSON written beside it, and the same as the readers in this process.

#include "kivanorun.h"
#include "phoneextract.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// Runs the built executable with --extract and --help and checks its exit code and output.
class tst_PhoneExtract : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home;

    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Hands home.path() to runKivano for every run and passes back the exit code through exitCode.
    QByteArray kivano(const QStringList& arguments, int* exitCode) {
        const KivanoRun run = runKivano(QStringLiteral(KIVANO_EXECUTABLE), arguments, home.path());
        *exitCode = run.exitCode;
        return run.out;
    }

private slots:
    // One row per .html or .ini fixture; the kind is the name before its first dot and first dash,
    // e.g. "voicemail-empty.html" gives "voicemail"; at least nine fixtures must exist.
    void fixtures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        const QDir folder(QStringLiteral(FIXTURES));
        const QStringList files =
            folder.entryList({QStringLiteral("*.html"), QStringLiteral("*.ini")}, QDir::Files);
        QVERIFY(files.size() >= 9);
        for (const QString& file : files) {
            const QString kind = file.section(u'.', 0, 0).section(u'-', 0, 0);
            QTest::newRow(qPrintable(file)) << kind << folder.filePath(file);
        }
    }

    // The expected JSON has the fixture's name with its last suffix replaced by .json; both the
    // program's output and the in-process reader from phoneExtractKinds must equal it.
    void fixtures() {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        int exitCode = -1;
        const QByteArray out = kivano({QStringLiteral("--extract"), kind, file}, &exitCode);
        QCOMPARE(exitCode, 0);
        QJsonParseError error;
        const QJsonDocument shown = QJsonDocument::fromJson(out, &error);
        QVERIFY2(error.error == QJsonParseError::NoError && shown.isObject(), out.constData());
        const QString expectedPath = file.section(u'.', 0, -2) + QStringLiteral(".json");
        const QJsonObject expected = QJsonDocument::fromJson(readFile(expectedPath)).object();
        QVERIFY2(!expected.isEmpty(), qPrintable(expectedPath));
        QCOMPARE(shown.object(), expected);
        const ExtractKinds kinds = phoneExtractKinds();
        QCOMPARE(findExtractKind(kinds, kind)->viewOfFile(readFile(file)), expected);
    }

    // The help text must name each of the three telephony kinds.
    void helpListsTheKinds() {
        int exitCode = -1;
        const QByteArray help = kivano({QStringLiteral("--help")}, &exitCode);
        QCOMPARE(exitCode, 0);
        for (const char* kind : {"phoneservices", "voicemail", "directory"})
            QVERIFY2(help.contains(kind), help.constData());
    }
};

QTEST_MAIN(tst_PhoneExtract)
#include "tst_phoneextract.moc"
