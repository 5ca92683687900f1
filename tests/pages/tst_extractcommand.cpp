/*
 * Runs the built program with `--extract` as a separate process through runKivano, with a
 * temporary folder as its home, and checks its exit code, standard output and standard error. A
 * successful run must print one JSON object that equals both the `.json` file beside the fixture
 * and pageView on the same bytes, so the command and the windows read pages alike. Failure rows
 * pair bad arguments or unusable paths with an exit code and a piece of the error text. The FIFO
 * and the sparse file are made inside the shared home while the failure rows are built, before any
 * failing run reads them.
 */
#include "accountpages.h"
#include "kivanorun.h"
#include "pageextract.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// `kivano --extract KIND FILE`, run as a separate program the way a user would.
class TestExtractCommand : public QObject {
    Q_OBJECT

private:
    using Run = KivanoRun;

    // Lives as long as the test object, so every test function shares it: each child process gets
    // its path as home, and the FIFO and huge files are created inside it.
    QTemporaryDir home;

    // No display of any kind and a private HOME: the command must need neither.
    Run kivano(const QStringList& arguments) {
        // KIVANO_EXECUTABLE is a compile-time string naming the program under test; the home path
        // is the only setting passed besides the arguments.
        return runKivano(QStringLiteral(KIVANO_EXECUTABLE), arguments, home.path());
    }

    QString fifoPath() {
        // The FIFO is made only on the first call and reused after that, since mkfifo on an
        // existing path would fail; its result is not checked.
        const QString path = home.filePath(QStringLiteral("page.fifo"));
        if (!QFileInfo::exists(path))
            ::mkfifo(QFile::encodeName(path).constData(), 0600);
        return path;
    }

    // Sparse: takes no room on disk.
    QString hugeFilePath(const QString& name = QStringLiteral("huge.html")) {
        // A default name lets the placeholder row ask for a second huge file beside the first.
        const QString path = home.filePath(name);
        QFile file(path);
        // Resizing a new empty file to 65 MiB extends it without writing data, which is enough to
        // exceed the size the command refuses with "trop grand".
        if (file.open(QIODevice::WriteOnly))
            file.resize(65 * 1024 * 1024);
        return path;
    }

    // An unreadable path gives an empty array, so a missing expected `.json` turns into an empty
    // object that the fixture test rejects.
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Standard output must be exactly one JSON object.
    static QJsonObject onlyObject(const QByteArray& out) {
        QJsonParseError error;
        // Trimming drops the trailing newline and any surrounding blanks before parsing.
        const QJsonDocument document = QJsonDocument::fromJson(out.trimmed(), &error);
        // On failure the raw output is logged, and the empty object returned then makes the
        // caller's comparison fail with that output in the log.
        if (error.error != QJsonParseError::NoError || !document.isObject())
            qWarning("not one JSON object: %s", out.constData());
        return document.object();
    }

private slots:
    void fixtures_data() {
        // Each kind's name doubles as its fixture's base name; the two UTF-8 rows reuse a kind
        // with a different fixture.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fixture");
        for (const char* kind : {"line", "subscribe", "invoices", "telephony", "television"})
            QTest::newRow(kind) << QString::fromLatin1(kind) << QString::fromLatin1(kind);
        // Pages that declare UTF-8 in a <meta> tag: amounts with "€", accented names.
        QTest::newRow("telephony in UTF-8") << "telephony"
                                            << "telephony-utf8";
        QTest::newRow("television in UTF-8") << "television"
                                             << "television-utf8";
    }

    // Each fixture page gives the object written beside it, and the same as the window's view.
    void fixtures() {
        QFETCH(QString, kind);
        QFETCH(QString, fixture);
        // FIXTURES is a compile-time folder path; the same base name with `.json` gives the
        // expected object.
        const QString page = QStringLiteral(FIXTURES "/%1.html").arg(fixture);
        const Run run = kivano({QStringLiteral("--extract"), kind, page});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject shown = onlyObject(run.out);
        const QJsonObject expected =
            QJsonDocument::fromJson(readFile(QStringLiteral(FIXTURES "/%1.json").arg(fixture)))
                .object();
        QVERIFY(!expected.isEmpty());
        QCOMPARE(shown, expected);
        // The command's output must also equal the in-process view of the same bytes, so both
        // paths stay in step.
        QCOMPARE(shown, *pageView(kind, readFile(page)));
        // A profile folder under the private home would show that extraction touched user
        // settings.
        QVERIFY2(!QDir(home.path() + QStringLiteral("/.Kivano")).exists(),
                 "the extraction must not create a profile");
    }

    void simulatorPages_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("page");
        // Simulator pages arrive as bytes, including the empty telephony and no-television
        // variants.
        QTest::newRow("line") << "line" << sim::account::lineFeaturesPage();
        QTest::newRow("subscribe") << "subscribe" << sim::account::subscribePage();
        QTest::newRow("invoices") << "invoices" << sim::account::invoiceListPage();
        QTest::newRow("telephony") << "telephony" << sim::account::telephonyPage();
        QTest::newRow("no telephony") << "telephony" << sim::account::emptyTelephonyPage();
        QTest::newRow("television") << "television" << sim::account::televisionPage();
        QTest::newRow("no television") << "television" << sim::account::noTelevisionPage();
    }

    void simulatorPages() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, page);
        // Each row writes its page into its own temporary folder, removed when the function
        // returns.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("page.html"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(page);
        // Closing flushes the bytes before the child process opens the file.
        file.close();
        const Run run = kivano({QStringLiteral("--extract"), kind, path});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(onlyObject(run.out), *pageView(kind, page));
    }

    void failures_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Exit code 1 marks a file that cannot be read; 2 marks bad usage. The message is only a
        // substring of standard error.
        const QString page = QStringLiteral(FIXTURES "/line.html");
        QTest::newRow("missing file")
            << QStringList{"--extract", "line", "/nonexistent/page.html"} << 1 << "n'existe pas";
        QTest::newRow("folder") << QStringList{"--extract", "line", QStringLiteral(FIXTURES)} << 1
                                << "est un dossier";
        QTest::newRow("unknown kind")
            << QStringList{"--extract", "nosuchkind", page} << 2 << "Usage";
        // Special files: /dev/zero never ends, a FIFO without a writer never answers.
        QTest::newRow("device") << QStringList{"--extract", "line", "/dev/zero"} << 1
                                << "n'est pas un fichier ordinaire";
        // Calling fifoPath here creates the FIFO while the data is built, so it exists before the
        // failing run opens it.
        QTest::newRow("fifo") << QStringList{"--extract", "line", fifoPath()} << 1
                              << "n'est pas un fichier ordinaire";
        QTest::newRow("huge file")
            << QStringList{"--extract", "line", hugeFilePath()} << 1 << "trop grand";
        // The file's name is shown as it is, whatever it holds.
        QTest::newRow("huge file named like a placeholder")
            << QStringList{"--extract", "line", hugeFilePath(QStringLiteral("huge%2.html"))} << 1
            << "huge%2.html";
        QTest::newRow("no file") << QStringList{"--extract", "line"} << 2 << "Usage";
        QTest::newRow("nothing") << QStringList{"--extract"} << 2 << "Usage";
    }

    void failures() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const Run run = kivano(arguments);
        QCOMPARE(run.exitCode, exitCode);
        // No failure may leave anything on standard output.
        QVERIFY(run.out.isEmpty());
        // The raw error bytes are given as the failure message so a mismatch shows what was
        // printed.
        QVERIFY2(QString::fromLocal8Bit(run.err).contains(message), run.err.constData());
    }

    // The usage message and --help list every kind from the joined table.
    void usageListsKinds() {
        // `--extract` alone is a usage error, whose text goes to standard error; `--help` prints
        // to standard output and exits 0.
        const Run usage = kivano({QStringLiteral("--extract")});
        const Run help = kivano({QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        for (const char* kind : {"line", "subscribe", "invoices", "telephony", "television"}) {
            // Each kind must appear with two spaces on both sides, as in a column of the usage
            // text.
            QVERIFY2(usage.err.contains(QByteArray("  ").append(kind).append("  ")),
                     usage.err.constData());
            QVERIFY2(help.out.contains(kind), help.out.constData());
        }
    }

    // An empty file is not an error: exit 0 and an invoices object with no rows and an empty
    // details link.
    void emptyPageGivesEmptyFields() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("empty.html"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const Run run = kivano({QStringLiteral("--extract"), QStringLiteral("invoices"), path});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(onlyObject(run.out),
                 QJsonObject({{"twInvoices", QJsonArray()}, {"kvShowDetails", ""}}));
    }
};

// The `.moc` include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestExtractCommand)
#include "tst_extractcommand.moc"
