// The desktop launcher installed with the package, and the start-at-login entry that follows it.

#include "autostart.h"
#include "launcher.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates any missing parent folders, truncates the file, and gives only the owner the execute bit
// when asked.
void writeFile(const QString& path, const QByteArray& content, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

// The action group carries an Exec of its own. Tests built on this text pass only if the main
// group's Exec is the one that is read.
QByteArray launcherText(const QString& exec) {
    return "[Desktop Entry]\nType=Application\nName=Kivano\nExec=" + exec.toUtf8() +
           "\nIcon=kivano\n\n[Desktop Action moniteur]\nExec=/somewhere/else\n";
}

} // namespace

class TestLauncher : public QObject {
    Q_OBJECT

private slots:
    // What the autostart entry writes, read back: every path comes back whole.
    void execProgramReadsBackWhatIsWritten_data() {
        QTest::addColumn<QString>("path");
        // Each path carries something that desktop entry quoting must survive: a space, '%', '$',
        // a double quote, a backslash, a newline followed by key-like text, and backticks. Writing
        // with desktopExecArgument and reading back with execProgram must give the same path.
        for (const char* path : {"/usr/bin/kivano", "/opt/mon kivano/kivano", "/opt/100%/kivano",
                                 "/opt/$x/kivano", "/opt/a\"b/kivano", "/opt/a\\b/kivano",
                                 "/opt/a\nX-Evil=1/kivano", "/opt/a`b`/kivano"})
            QTest::newRow(path) << QString::fromUtf8(path);
    }

    void execProgramReadsBackWhatIsWritten() {
        QFETCH(QString, path);
        QCOMPARE(platform::execProgram(platform::desktopExecArgument(path)), path);
    }

    void execProgram_data() {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("program");
        // The expected program is the absolute path of sh, so a bare name is looked up on the
        // PATH. A name that is not found gives an empty string, as the next rows show.
        const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));
        QTest::newRow("name on PATH") << "sh" << sh;
        QTest::newRow("name and arguments") << "sh --demo %U" << sh;
        QTest::newRow("name not on PATH") << "kivano-nowhere-to-be-found" << QString();
        QTest::newRow("absolute") << "/opt/kivano/kivano --demo"
                                  << "/opt/kivano/kivano";
        // A string escape first, then the quoting: unquoted, the space would end the program.
        QTest::newRow("space escape, quoted") << "\"/opt/mon\\skivano\""
                                              << "/opt/mon kivano";
        // The escape turns /opt/mon\skivano into /opt/mon kivano. With no quotes around it, the
        // program then ends at that space, which leaves /opt/mon.
        QTest::newRow("space escape") << "/opt/mon\\skivano"
                                      << "/opt/mon";
        QTest::newRow("quoted, arguments") << "\"/opt/a b/kivano\" --demo"
                                           << "/opt/a b/kivano";
        // An unclosed quote and an empty line give no program at all rather than a partial one.
        QTest::newRow("unclosed quote") << "\"/opt/a b/kivano" << QString();
        QTest::newRow("empty") << "" << QString();
    }

    void execProgram() {
        QFETCH(QString, exec);
        QFETCH(QString, program);
        QCOMPARE(platform::execProgram(exec), program);
    }

    void fieldCodesAreDropped() {
        // The field code is removed together with the space before it.
        QCOMPARE(platform::execWithoutFieldCodes(QStringLiteral("kivano %U")),
                 QStringLiteral("kivano"));
        // %% stands for a literal percent and stays, while %f goes. The trailing space also goes:
        // "kivano --x %% %f" becomes "kivano --x %%".
        QCOMPARE(platform::execWithoutFieldCodes(QStringLiteral("kivano --x %% %f")),
                 QStringLiteral("kivano --x %%"));
    }

    // Only a launcher that starts this very program makes it the installed one; the first data
    // folder holding one wins, as on the desktop's menu.
    void installedLauncherStartsThisProgram() {
        // The launcher in "mine" names a symbolic link rather than the program. It is still
        // expected to count, so the two are compared after links are followed.
        QTemporaryDir root;
        const QString program = root.filePath(QStringLiteral("bin/kivano"));
        writeFile(program, "#!/bin/sh\n", true);
        const QString link = root.filePath(QStringLiteral("bin/kivano-link"));
        QVERIFY(QFile::link(program, link));
        const QString other = root.filePath(QStringLiteral("other"));
        const QString mine = root.filePath(QStringLiteral("mine"));
        writeFile(other + QStringLiteral("/applications/kivano.desktop"),
                  launcherText(QStringLiteral("/usr/bin/true")));
        writeFile(mine + QStringLiteral("/applications/kivano.desktop"),
                  launcherText(platform::desktopExecArgument(link) + QStringLiteral(" %U")));

        // The folders are searched in list order. "none" does not exist, and "other" holds a
        // launcher that starts /usr/bin/true, so the match is expected in "mine".
        const auto found =
            platform::installedLauncher(program, {root.filePath("none"), other, mine});
        QVERIFY(found);
        QCOMPARE(found->path, mine + QStringLiteral("/applications/kivano.desktop"));
        // The Exec that is found still ends in " %U"; once field codes are dropped, it must equal
        // the quoted link path written above.
        QCOMPARE(platform::execWithoutFieldCodes(found->exec), platform::desktopExecArgument(link));

        // With only the non-matching folder, or with a program that does not exist, the result is
        // expected to be empty.
        QVERIFY(!platform::installedLauncher(program, {other}));
        QVERIFY(!platform::installedLauncher(root.filePath(QStringLiteral("bin/missing")), {mine}));
    }

    // Installed, the entry starts what the launcher starts; anywhere else, the executable.
    void autostartEntryFollowsTheInstalledLauncher() {
        QTemporaryDir root;
        const QString program = root.filePath(QStringLiteral("bin/kivano"));
        writeFile(program, "#!/bin/sh\n", true);
        const QString data = root.filePath(QStringLiteral("share"));
        writeFile(data + QStringLiteral("/applications/kivano.desktop"),
                  launcherText(platform::desktopExecArgument(program) + QStringLiteral(" %U")));
        const QByteArray saved = qgetenv("XDG_DATA_DIRS");
        // XDG_DATA_DIRS is pointed at the share folder written above for the two calls below, then
        // put back to its saved value at the end.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(data));
        const QString entry = root.filePath(QStringLiteral("autostart/Kivano.desktop"));

        platform::setAutostartEntry(true, program, entry);
        // The program has an installed launcher, so the entry is expected to carry that launcher's
        // Exec with %U dropped.
        QCOMPARE(platform::desktopEntryExec(entry), platform::desktopExecArgument(program));
        const QString elsewhere = root.filePath(QStringLiteral("build/app/kivano"));
        writeFile(elsewhere, "#!/bin/sh\n", true);
        // The same entry file is rewritten. No launcher starts this copy, so the entry is expected
        // to name the copy itself.
        platform::setAutostartEntry(true, elsewhere, entry);
        QCOMPARE(platform::desktopEntryExec(entry), platform::desktopExecArgument(elsewhere));
        qputenv("XDG_DATA_DIRS", saved);
    }

    void staleEntries_data() {
        QTest::addColumn<QByteArray>("entry"); // empty: no entry at all
        QTest::addColumn<bool>("stale");
        // A missing entry is not stale, since there is nothing to clean up.
        QTest::newRow("no entry") << QByteArray() << false;
        // "sh" is found on the PATH, so an entry naming it is kept.
        QTest::newRow("program there") << QByteArray("[Desktop Entry]\nExec=sh\n") << false;
        QTest::newRow("build folder removed")
            << QByteArray("[Desktop Entry]\nExec=\"/tmp/removed-build-folder/app/kivano\"\n")
            << true;
        // /etc/passwd exists but is not executable, and that alone makes the entry stale.
        QTest::newRow("not a program") << QByteArray("[Desktop Entry]\nExec=/etc/passwd\n") << true;
        // An entry with no Exec line is expected to be stale as well.
        QTest::newRow("no Exec") << QByteArray("[Desktop Entry]\nName=Kivano\n") << true;
    }

    void staleEntries() {
        QFETCH(QByteArray, entry);
        QFETCH(bool, stale);
        // A fresh folder for every row means the entry exists only when the row supplies text.
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("autostart/Kivano.desktop"));
        if (!entry.isEmpty())
            writeFile(path, entry);
        QCOMPARE(platform::autostartEntryIsStale(path), stale);
    }
};

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
