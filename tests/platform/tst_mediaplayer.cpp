// The player's argument lists and the addresses it may be given.

#include "mediaplayer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestMediaPlayer : public QObject {
    Q_OBJECT
private slots:
    void addresses_data();
    void addresses();
    void watch_data();
    void watch();
    void recordNow_data();
    void recordNow();
    void scheduled();
    void playerPaths();
};

// Only the schemes http, https, rtsp, rtp, udp and mms are accepted, and the https row shows the
// scheme match ignores case.
void TestMediaPlayer::addresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("http") << "http://tv.example/stream?service=201" << true;
    QTest::newRow("https upper case") << "HTTPS://tv.example/a" << true;
    QTest::newRow("rtsp") << "rtsp://tv.example/live" << true;
    QTest::newRow("rtp") << "rtp://@239.0.0.1:5004" << true;
    QTest::newRow("udp") << "udp://@239.0.0.1:1234" << true;
    QTest::newRow("mms") << "mms://tv.example/live" << true;
    // An address that starts with "--" would sit where the player's options go, so it is refused.
    QTest::newRow("option") << "--extraintf=lua" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("other scheme") << "vlc://quit" << false;
    // An address is refused when it holds a line break, even though its scheme is allowed.
    QTest::newRow("line break") << "http://tv.example/a\n--x" << false;
    QTest::newRow("empty") << "" << false;
}

void TestMediaPlayer::addresses() {
    QFETCH(QString, address);
    QFETCH(bool, accepted);
    QCOMPARE(mediaplayer::isStreamAddress(address), accepted);
}

// The expected lists put --fullscreen first, --video-on-top next and the target last. A flag that
// is off adds no element at all, not even an empty string.
void TestMediaPlayer::watch_data() {
    QTest::addColumn<bool>("fullscreen");
    QTest::addColumn<bool>("onTop");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("arguments");
    // The %20 and the & must reach the player unchanged, so the expected list holds the address
    // exactly as given.
    const QString url = QStringLiteral("http://t/s?service=201&x=a%20b");
    QTest::newRow("plain") << false << false << url << QStringList{url};
    QTest::newRow("on top, empty option left out")
        << false << true << url << QStringList{"--video-on-top", url};
    QTest::newRow("both") << true << true << url
                          << QStringList{"--fullscreen", "--video-on-top", url};
    QTest::newRow("own file") << false << false << "/r/-x, y.avi"
                              << QStringList{"file:///r/-x,%20y.avi"};
    // A target that is neither a stream address nor a path is refused, which gives an empty list.
    QTest::newRow("refused") << false << false << "--x" << QStringList();
}

void TestMediaPlayer::watch() {
    QFETCH(bool, fullscreen);
    QFETCH(bool, onTop);
    QFETCH(QString, target);
    QFETCH(QStringList, arguments);
    QCOMPARE(mediaplayer::watchArguments(target, fullscreen, onTop), arguments);
}

void TestMediaPlayer::recordNow_data() {
    QTest::addColumn<bool>("showVideo");
    QTest::addColumn<QStringList>("arguments");
    const QString file = QStringLiteral("/v/Mes vidéos, été {2026} \"x\"/a.avi");
    // Inside #std the destination sits in double quotes, and a quote within the path is escaped
    // with a backslash: "x" becomes \"x\". Spaces, the comma, the braces and the accented letters
    // pass through untouched.
    QTest::newRow("file only")
        << false
        << QStringList{"--verbose", "0", "--sout",
                       "#std{access=file,mux=ts,dst=\"/v/Mes vidéos, été {2026} \\\"x\\\"/a.avi\"}",
                       "http://t/s"};
    // Nested inside #duplicate, the whole std{...} is escaped once more. The destination's own
    // quotes become \", and each \" already in the path becomes \\\". In both rows the last two
    // arguments of the call are the same (true, false), yet --fullscreen appears only when the
    // video is shown.
    QTest::newRow("shown too, escaped again inside duplicate")
        << true
        << QStringList{"--fullscreen",
                       "--verbose",
                       "0",
                       "--sout",
                       "#duplicate{dst=display,dst=std{access=file,mux=ts,dst=\\\"/v/Mes vidéos, "
                       "été {2026} \\\\\\\"x\\\\\\\"/a.avi\\\"}}",
                       "http://t/s"};
}

void TestMediaPlayer::recordNow() {
    QFETCH(bool, showVideo);
    QFETCH(QStringList, arguments);
    const QString file = QStringLiteral("/v/Mes vidéos, été {2026} \"x\"/a.avi");
    QCOMPARE(
        mediaplayer::recordNowArguments(QStringLiteral("http://t/s"), file, showVideo, true, false),
        arguments);
}

void TestMediaPlayer::scheduled() {
    QCOMPARE(mediaplayer::scheduledRecordArguments(QStringLiteral("http://t/s"),
                                                   QStringLiteral("/v/a.avi"), 41234),
             (QStringList{"--intf", "oldrc", "--rc-fake-tty", "--rc-host", "127.0.0.1:41234",
                          "--sout", "#std{access=file,mux=ts,dst=\"/v/a.avi\"}", "http://t/s"}));
}

void TestMediaPlayer::playerPaths() {
    QTemporaryDir dir;
    // Writes a one-line shell script and gives only the owner the execute bit when asked.
    const auto make = [&dir](const char* name, bool executable) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n");
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    };
    // Only a file named exactly vlc or cvlc that exists and carries the execute bit is accepted.
    // The name check is case-sensitive, so "VLC" fails, and so do "vlc.exe" and "mplayer".
    QVERIFY(mediaplayer::isPlayerExecutable(make("vlc", true)));
    QVERIFY(mediaplayer::isPlayerExecutable(make("cvlc", true)));
    QVERIFY(!mediaplayer::isPlayerExecutable(make("vlc.exe", true)));
    QVERIFY(!mediaplayer::isPlayerExecutable(make("VLC", true)));
    QVERIFY(!mediaplayer::isPlayerExecutable(make("mplayer", true)));
    QVERIFY(!mediaplayer::isPlayerExecutable(dir.filePath(QStringLiteral("missing/vlc"))));
    const QString notExecutable = make("other-vlc", false);
    QVERIFY(!mediaplayer::isPlayerExecutable(notExecutable));
    // The test never creates /opt/vlc, yet the absolute path comes back exactly as given.
    QCOMPARE(mediaplayer::locate(QStringLiteral("/opt/vlc")), QStringLiteral("/opt/vlc"));
    // Qt separates the entries of a file dialog filter with ";;", so this gives two choices.
    QCOMPARE(mediaplayer::browseFilter(),
             QStringLiteral("Exécutable VLC (vlc cvlc);;Tous les fichiers (*)"));
}

QTEST_GUILESS_MAIN(TestMediaPlayer)
#include "tst_mediaplayer.moc"
