// Channel list, favourites and the television views of `--extract`.

#include "channels.h"
#include "channelserver.h"
#include "favorites.h"
#include "settings.h"
#include "televisionviews.h"
#include "testhome.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

class TestChannels : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void garbageIsBounded();
    void serviceIdAndLogo();
    void favoritesRoundTrip();
    void channelsView();
    void grabberDownloadsAndRetries();
};

using Entries = QList<ChannelEntry>;
// Registers the list type so that QTest::addColumn and QFETCH can carry it through QVariant.
Q_DECLARE_METATYPE(Entries)

void TestChannels::parse_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Entries>("expected");
    const QString url = QStringLiteral("http://tv.example/stream?service=201");
    const Entries one{{"201", "Chaîne A", "", url}};
    QTest::newRow("empty") << QByteArray() << Entries();
    // A channel is a description line of fields separated by '*' followed by its address line; a
    // line feed after the last address changes nothing.
    QTest::newRow("trailing line feed")
        << QByteArray("201*Chaîne A\nhttp://tv.example/stream?service=201\n") << one;
    // Only the extra field keeps the carriage return; the address on the next line is expected
    // without it.
    QTest::newRow("crlf, extra keeps its carriage return")
        << QByteArray("201*Chaîne A*HD\r\nhttp://tv.example/stream?service=201\r\n")
        << Entries{{"201", "Chaîne A", "HD\r", url}};
    // Blanks are trimmed from the id, the name and the address, but the extra " x " is expected
    // exactly as written.
    QTest::newRow("blanks around separators")
        << QByteArray("  201 *  Chaîne A  * x \n   http://tv.example/stream?service=201  \n")
        << Entries{{"201", "Chaîne A", " x ", url}};
    // A blank line before a pair is skipped without shifting the pairing of description and
    // address.
    QTest::newRow("stray blank line loses no channel")
        << QByteArray("\n201*Chaîne A\nhttp://tv.example/stream?service=201\n") << one;
    // A line without '*' is dropped on its own, and the next two lines still pair up.
    QTest::newRow("description without name skipped alone")
        << QByteArray("lonely\n201*Chaîne A\nhttp://tv.example/stream?service=201\n") << one;
    // A description followed by a blank address gives no entry, and pairing resumes at the
    // following description.
    QTest::newRow("empty address gives no entry")
        << QByteArray("300*Vide\n  \n201*Chaîne A\nhttp://tv.example/stream?service=201\n") << one;
    // The name arrives as a non-UTF-8 byte yet must parse to the same entry as the UTF-8 rows.
    QTest::newRow("latin-1 bytes")
        << QByteArray("201*Cha\xeene A\nhttp://tv.example/stream?service=201\n") << one;
    // A final description with no address line after it yields nothing.
    QTest::newRow("last line without partner")
        << QByteArray("201*Chaîne A\nhttp://tv.example/stream?service=201\n202*B") << one;
}

void TestChannels::parse() {
    QFETCH(QByteArray, body);
    QFETCH(Entries, expected);
    QCOMPARE(parseChannelList(body), expected);
}

void TestChannels::garbageIsBounded() {
    QByteArray garbage;
    // Builds at least 1 MiB of digits, separators and arbitrary bytes; two iterations in three use
    // '*' and the third a line feed.
    for (int i = 0; garbage.size() < 1024 * 1024; ++i)
        garbage += QByteArray::number(i * 7919 % 251) + (i % 3 ? "*" : "\n") + char(i % 256);
    const Entries entries = parseChannelList(garbage);
    // Each entry needs at least two lines, so the entry count must stay below the byte count.
    QVERIFY(entries.size() < garbage.size());
}

void TestChannels::serviceIdAndLogo() {
    // The id is the value of the service query item; an address without one is returned whole as
    // its id.
    QCOMPARE(channelServiceId(QStringLiteral("http://x/a?b=1&service=617")), QStringLiteral("617"));
    QCOMPARE(channelServiceId(QStringLiteral("udp://@239.0.0.1:1234")),
             QStringLiteral("udp://@239.0.0.1:1234"));
    // The logo path is the service id with .png under the television logos resource folder.
    QCOMPARE(channelLogoPath(QStringLiteral("http://x/?service=617")),
             QStringLiteral(":/television/Pictures/television/logos/617.png"));
}

void TestChannels::favoritesRoundTrip() {
    TestHome home;
    const QList<FavoriteChannel> favorites{{"Une", "http://a/?service=1"},
                                           {"Deux, ter", "http://a/?service=2"},
                                           {"Trois", "http://a/?service=3"}};
    // The name holding a comma checks that a separator inside a value survives the round trip.
    saveFavoriteChannels(favorites);
    // Reloading the options forces the next load to read what was saved back from disk.
    TestHome::reloadOptions();
    QCOMPARE(loadFavoriteChannels(), favorites);
    // Saving a shorter list must replace the stored one rather than merge with it, leaving only
    // the third channel.
    saveFavoriteChannels({favorites.at(2)});
    TestHome::reloadOptions();
    QCOMPARE(loadFavoriteChannels(), QList<FavoriteChannel>{favorites.at(2)});
}

void TestChannels::channelsView() {
    const QJsonObject view =
        ::channelsView(parseChannelList("617*Musique*Live\nhttp://t/stream?service=617\n"));
    QCOMPARE(view.value("channels").toArray().at(0).toObject().value("serviceId").toString(),
             QStringLiteral("617"));
    QCOMPARE(view.value("channels").toArray().at(0).toObject().value("extra").toString(),
             QStringLiteral("Live"));
    // Each kvList row is logo path, name and an empty third column.
    QCOMPARE(view.value("kvList").toArray().at(0).toArray(),
             (QJsonArray{":/television/Pictures/television/logos/617.png", "Musique", ""}));
    QCOMPARE(view.value("kvChooseBox").toArray(), QJsonArray{"Musique"});
}

void TestChannels::grabberDownloadsAndRetries() {
    TestHome home;
    ChannelServer server;
    QVERIFY(server.start());
    writeSetting(Setting::ChannelServer, server.base().toString());

    // The server answers the list request with 404 before the grabber exists, so its first
    // download, started without any call, must fail.
    server.setListStatus(404);
    ChannelsGrabber grabber;
    QSignalSpy completed(&grabber, &ChannelsGrabber::completed);
    QVERIFY(completed.wait(5000));
    QVERIFY(grabber.failed());
    QVERIFY(grabber.channels().isEmpty());

    server.setListStatus(200);
    // retry issues a new request that now succeeds; the server counts two list requests in all.
    grabber.retry();
    QVERIFY(completed.wait(5000));
    QVERIFY(!grabber.failed());
    const QList<ChannelEntry> channels = grabber.channels();
    QCOMPARE(channels.size(), 8);
    // Index 4 is the fifth channel served by ChannelServer; its extra comes from the third field
    // of its description.
    QCOMPARE(channels.at(4).name, QStringLiteral("Planète Sport"));
    QCOMPARE(channels.at(4).extra, QStringLiteral("HD"));
    QCOMPARE(channels.at(0).url, server.streamUrl(QStringLiteral("201")).toString());
    QCOMPARE(server.count("listemenutest.php"), 2);
}

QTEST_GUILESS_MAIN(TestChannels)
#include "tst_channels.moc"
