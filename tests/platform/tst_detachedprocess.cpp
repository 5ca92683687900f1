// A program started to outlive us: its exit status and first complaint while we run, a start
// that cannot happen, a flood on its standard error, and its life after its object is gone.

#include "detachedprocess.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// Every test writes its scripts into the one temporary folder owned by the test object. script()
// deletes any file of the same name first, so names such as "player" can be reused from row to
// row.
class TestDetachedProcess : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init before each test function. Every script path lives in the folder, so a
    // folder that could not be made fails each test here rather than later inside start().
    void init() { QVERIFY(folder.isValid()); }

    void endsWithItsStatusAndFirstComplaint_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<QString>("firstLine");
        // Standard error begins with an empty line, then "  not as root.  ". The expected "not as
        // root." shows that empty lines are passed over and the first line with text is trimmed at
        // both ends.
        QTest::newRow("refuses") << QByteArray("printf '\\n  not as root.  \\nSorry.\\n' >&2; "
                                               "exit 1")
                                 << 1 << false << "not as root.";
        // Nothing is written to standard error, so the first complaint is expected to be the empty
        // string.
        QTest::newRow("silent success") << QByteArray("exit 0") << 0 << false << "";
        // A megabyte nobody asked for: read and dropped, the program is not stalled.
        QTest::newRow("floods") << QByteArray("echo first >&2; head -c 1048576 /dev/zero >&2") << 0
                                << false << "first";
        // The shell sends SIGSEGV to itself. The expected report is exit code -1 with the crashed
        // flag set.
        QTest::newRow("killed") << QByteArray("kill -SEGV $$") << -1 << true << "";
    }
    void endsWithItsStatusAndFirstComplaint() {
        QFETCH(QByteArray, body);
        QFETCH(int, exitCode);
        QFETCH(bool, crashed);
        QFETCH(QString, firstLine);
        DetachedProcess process;
        QSignalSpy finished(&process, &DetachedProcess::finished);
        QVERIFY(process.start(script("player", body), {}));
        // A script as short as "exit 0" may already have been reported finished here, so either
        // state is accepted.
        QVERIFY(process.isRunning() || !finished.isEmpty());
        // QSignalSpy::wait runs the event loop for up to ten seconds. The signal's first two
        // arguments are compared below as the exit code and the crashed flag.
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.at(0).at(0).toInt(), exitCode);
        QCOMPARE(finished.at(0).at(1).toBool(), crashed);
        QCOMPARE(process.firstErrorLine(), firstLine);
        QVERIFY(!process.isRunning());
    }

    // printf '%s\n' "$@" writes each argument on its own line. The expected "a b", the kept
    // quotes, é as the UTF-8 bytes C3 A9 and the final empty line show that each argument arrives
    // unsplit, UTF-8 encoded, and that an empty argument is kept.
    void argumentsArriveWhole() {
        const QString log = folder.filePath("argv");
        DetachedProcess process;
        QSignalSpy finished(&process, &DetachedProcess::finished);
        QVERIFY(process.start(script("player", "printf '%s\\n' \"$@\" > '" + log.toUtf8() + "'"),
                              {QStringLiteral("a b"), QStringLiteral("--x=\"é\""), QString()}));
        QVERIFY(finished.wait(10000));
        QFile written(log);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("a b\n--x=\"\xc3\xa9\"\n\n"));
    }

    // Two markers in the program column are rewritten by the test: a leading '#' makes it the
    // first line of a generated script, and a leading '!' stands for a script left without its
    // execute bit. The error column is the errno value expected from startError().
    void startThatCannotHappen_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("error");
        QTest::newRow("missing") << folder.filePath("no-such-vlc") << ENOENT;
        QTest::newRow("missing on the PATH") << "kivano-no-such-vlc" << ENOENT;
        // A script whose interpreter does not exist is expected to fail with ENOENT, just as a
        // missing program does.
        QTest::newRow("missing interpreter") << "#!/nonexistent/interpreter" << ENOENT;
        QTest::newRow("not executable") << "!not executable" << EACCES;
    }
    void startThatCannotHappen() {
        QFETCH(QString, program);
        QFETCH(int, error);
        if (program.startsWith(u'#'))
            program = script("interpreter", {}, program.toUtf8());
        else if (program.startsWith(u'!'))
            program = script("plain", "exit 0", "#!/bin/sh", false);
        DetachedProcess process;
        QSignalSpy finished(&process, &DetachedProcess::finished);
        // The failure is reported by start() itself, so no finished signal must follow it.
        QVERIFY(!process.start(program, {}));
        QCOMPARE(process.startError(), error);
        QVERIFY(!process.isRunning());
        QCOMPARE(finished.size(), 0);
    }

    // Watching goes on when the program quits: the player has a session of its own, its
    // object's end leaves it running, and writing on its standard error afterwards does not
    // end it.
    void outlivesItsObject() {
        const QString survived = folder.filePath("survived");
        qint64 pid = 0;
        {
            DetachedProcess process;
            QVERIFY(process.start(script("player", "while echo tick >&2; do sleep 0.05; done; "
                                                   "touch '" +
                                                       survived.toUtf8() + "'; exec sleep 60"),
                                  {}));
            // The pid is read while the object still exists. The block's end then destroys the
            // object while the player keeps running.
            pid = process.pid();
        }
        // getsid returning the pid itself means the player leads its own session.
        QCOMPARE(::getsid(pid_t(pid)), pid_t(pid));
        // The loop stops only when echo to standard error fails. The file therefore appears only
        // after the reading end is gone and that failed write has not killed the shell.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(survived), 10000);
        int status = 0;
        // waitpid reports only on this process's children. A result of 0 with WNOHANG means the
        // player is still a running child.
        QCOMPARE(::waitpid(pid_t(pid), &status, WNOHANG), 0); // still running
        ::kill(pid_t(pid), SIGKILL);
        // The blocking waitpid reaps the killed player, so no zombie remains after the test.
        QCOMPARE(::waitpid(pid_t(pid), &status, 0), pid_t(pid));
    }

private:
    // Writes the shebang line, a newline, the body and a final newline. The old file is removed
    // first because opening an existing file for writing keeps its permissions; without the
    // removal, an executable "plain" left from an earlier run could defeat the "not executable"
    // row. On an open failure it returns an empty path, which then makes start() fail.
    QString script(const char* name, const QByteArray& body,
                   const QByteArray& shebang = "#!/bin/sh", bool executable = true) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        file.remove();
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(shebang + '\n' + body + '\n');
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        return file.fileName();
    }

    QTemporaryDir folder;
};

// QSignalSpy::wait needs an event loop, which this main supplies without a GUI.
QTEST_GUILESS_MAIN(TestDetachedProcess)
#include "tst_detachedprocess.moc"
