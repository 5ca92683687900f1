/*
 * Unit tests for the Wi-Fi key helpers, checked without any window: the key check that runs before
 * a save, the mapping from numeric type codes, the key alphabets and the random generator, the
 * network string, and the QR picture made from it. The generator test draws 1000 keys per type and
 * requires each to have the expected length, to stay inside its alphabet, to pass the check and to
 * be unique. The QR test reads the picture back with zbarimg when it is installed.
 */
#include "wifikey.h"
#include "wifiqr.h"

#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Wi-Fi keys: the checks before a save, the generator, and the QR code that shares the network.
class TestWifiKey : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a type code, a key and the expected message, or an empty one when the key is
    // accepted. WEP accepts only 10 or 26 upper-case hexadecimal characters; WPA accepts 8 to 63
    // characters, blanks and signs included, but not an accent, a tab or a line break.
    void keyChecks_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("problem");
        const QString wep = kInvalidWepKeyMessage;
        const QString wpa = kInvalidWpaKeyMessage;
        const QString none = kNoKeyTypeMessage;
        QTest::newRow("wep 10") << 1 << "0123456789"
                                << "";
        QTest::newRow("wep 26") << 1 << "0123456789ABCDEF0123456789"
                                << "";
        QTest::newRow("wep lower case") << 1 << "abcdef0123" << wep;
        QTest::newRow("wep bar") << 1 << "01234|6789" << wep;
        QTest::newRow("wep 11") << 1 << "0123456789A" << wep;
        QTest::newRow("wep G") << 1 << "012345678G" << wep;
        QTest::newRow("wep empty") << 1 << "" << wep;
        QTest::newRow("wpa 7") << 4 << "1234567" << wpa;
        QTest::newRow("wpa 8") << 4 << "12345678"
                               << "";
        QTest::newRow("wpa 63") << 3 << QString(63, 'x') << "";
        QTest::newRow("wpa 64") << 2 << QString(64, 'x') << wpa;
        QTest::newRow("wpa signs and blanks") << 4 << " a&b=c+d%2#e;f |g "
                                              << "";
        QTest::newRow("wpa accent") << 4 << "clé de maison" << wpa;
        QTest::newRow("wpa tab") << 4 << "abc\tdefgh" << wpa;
        QTest::newRow("wpa line break") << 4 << "abcd\nefgh" << wpa;
        // With no type chosen, a 10-character key gets the no-type message, while a 5-character
        // key gets the WPA message.
        QTest::newRow("no type, 10 characters") << 0 << "0123456789" << none;
        QTest::newRow("no type, 5 characters") << 0 << "01234" << wpa;
    }

    void keyChecks() {
        QFETCH(int, type);
        QFETCH(QString, key);
        QFETCH(QString, problem);
        // An accepted key yields no problem, which value_or turns into the empty string the rows
        // expect.
        QCOMPARE(wifiKeyProblem(wifiKeyTypeFromCode(type), key).value_or(QString()), problem);
    }

    // Codes 1 to 4 map to the four key types; other codes, such as 5 or -1, give None.
    void typeCodes() {
        QCOMPARE(wifiKeyTypeFromCode(1), WifiKeyType::Wep);
        QCOMPARE(wifiKeyTypeFromCode(2), WifiKeyType::WpaTkipAes);
        QCOMPARE(wifiKeyTypeFromCode(3), WifiKeyType::WpaTkip);
        QCOMPARE(wifiKeyTypeFromCode(4), WifiKeyType::WpaAesCcmp);
        QCOMPARE(wifiKeyTypeFromCode(5), WifiKeyType::None);
        QCOMPARE(wifiKeyTypeFromCode(-1), WifiKeyType::None);
    }

    // The WPA alphabet has 87 characters, all distinct, starting with a blank; with no type the
    // generator returns an empty key.
    void alphabets() {
        QCOMPARE(wifiKeyAlphabet(WifiKeyType::Wep), QStringLiteral("0123456789ABCDEF"));
        const QString wpa = wifiKeyAlphabet(WifiKeyType::WpaAesCcmp);
        QCOMPARE(wpa.size(), 87);
        QCOMPARE(wpa.at(0), QLatin1Char(' '));
        QCOMPARE(QSet<QChar>(wpa.cbegin(), wpa.cend()).size(), 87);
        QVERIFY(generateWifiKey(WifiKeyType::None).isEmpty());
    }

    void thousandGeneratedKeys_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("wep") << 1;
        QTest::newRow("wpa tkip") << 3;
        QTest::newRow("wpa aes") << 4;
        QTest::newRow("wpa tkip+aes") << 2;
    }

    void thousandGeneratedKeys() {
        QFETCH(int, type);
        const WifiKeyType keyType = wifiKeyTypeFromCode(type);
        const QString alphabet = wifiKeyAlphabet(keyType);
        QSet<QString> keys;
        QSet<QChar> used;
        for (int i = 0; i < 1000; ++i) {
            const QString key = generateWifiKey(keyType);
            QCOMPARE(key.size(), generatedWifiKeyLength(keyType));
            for (QChar c : key) {
                QVERIFY2(alphabet.contains(c), qPrintable(key));
                used.insert(c);
            }
            QVERIFY2(!wifiKeyProblem(keyType, key), qPrintable(key));
            keys.insert(key);
        }
        // 1000 distinct keys out of 1000 draws rule out a repeated or fixed result.
        QCOMPARE(keys.size(), 1000);
        // Every character of the alphabet comes up (a fixed or narrow draw would not).
        QCOMPARE(used.size(), alphabet.size());
    }

    void networkString_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("text");
        QTest::newRow("wpa") << "Maison"
                             << "motdepasse" << 4 << false << "WIFI:T:WPA;S:Maison;P:motdepasse;;";
        QTest::newRow("wep hidden")
            << "Box"
            << "0123456789" << 1 << true << "WIFI:T:WEP;S:Box;P:0123456789;H:true;;";
        QTest::newRow("escapes")
            << "Chez Paul; \"Marie\""
            << "a:b,c\\d;e" << 3 << false
            << "WIFI:T:WPA;S:Chez Paul\\; \\\"Marie\\\";P:a\\:b\\,c\\\\d\\;e;;";
        QTest::newRow("no protection") << "Ouvert"
                                       << "" << 0 << false << "WIFI:T:nopass;S:Ouvert;;";
    }

    void networkString() {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(int, type);
        QFETCH(bool, hidden);
        QFETCH(QString, text);
        QCOMPARE(wifiNetworkString(name, key, wifiKeyTypeFromCode(type), hidden), text);
    }

    // The picture, read back by a real QR code reader, gives the network string.
    void qrCodeDecodes() {
        const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        if (zbarimg.isEmpty())
            QSKIP("zbarimg (zbar-tools) is not installed");
        const QString text = wifiNetworkString(QStringLiteral("Café; des:Amis"),
                                               generateWifiKey(WifiKeyType::WpaAesCcmp),
                                               WifiKeyType::WpaAesCcmp, true);
        // The picture is saved as PNG and read back by zbarimg, which must exit with code 0.
        const QImage image = qrCodeImage(text, 6);
        QVERIFY(!image.isNull());
        QVERIFY(image.width() >= 200);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("wifi.png"));
        QVERIFY(image.save(path));
        QProcess reader;
        reader.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"),
                               QStringLiteral("-Sbinary"), path});
        QVERIFY(reader.waitForFinished(30000));
        QCOMPARE(reader.exitCode(), 0);
        QByteArray decoded = reader.readAllStandardOutput();
        if (decoded.endsWith('\n'))
            decoded.chop(1);
        QCOMPARE(QString::fromUtf8(decoded), text);
    }

    // An 8000-character text is more than a QR code can hold, so the image comes back null.
    void tooLongForAQrCode() { QVERIFY(qrCodeImage(QString(8000, QLatin1Char('x')), 4).isNull()); }
};

QTEST_MAIN(TestWifiKey)
#include "tst_wifikey.moc"
