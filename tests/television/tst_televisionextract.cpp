// `kivano --extract channels FILE` and `kivano --extract recordings FOLDER`.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the built kivano program with --extract and checks the JSON it prints. A channel list file
// becomes channel objects, list rows and combo box entries. A recordings folder becomes rows of
// finished files, each with a logo and a readable title. extract() returns an empty object when
// the process does not finish or exits non-zero, so a failed run shows up as failed comparisons
// rather than a crash.
class TestTelevisionExtract : public QObject {
    Q_OBJECT
private slots:
    void channels();
    void recordings();

private:
    static QJsonObject extract(const QString& kind, const QString& path);
};

QJsonObject TestTelevisionExtract::extract(const QString& kind, const QString& path) {
    QProcess kivano;
    kivano.start(QStringLiteral(KIVANO_EXECUTABLE), {QStringLiteral("--extract"), kind, path});
    // Waits at most 30 s. A process that fails to start also lands here, since waitForFinished
    // then returns false.
    if (!kivano.waitForFinished(30000) || kivano.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(kivano.readAllStandardOutput()).object();
}

void TestTelevisionExtract::channels() {
    const QJsonObject view = extract(QStringLiteral("channels"), FIXTURES "/channels.txt");
    const QJsonArray channels = view.value("channels").toArray();
    QCOMPARE(channels.size(), 2);
    QCOMPARE(channels.at(1).toObject(),
             (QJsonObject{{"head", "617"},
                          {"name", "Musique Live"},
                          {"extra", "HD"},
                          {"url", "http://tv.example/stream?service=617"},
                          {"serviceId", "617"}}));
    QCOMPARE(view.value("kvList").toArray().at(0).toArray(),
             (QJsonArray{":/television/Pictures/television/logos/201.png", "Orvane Une", ""}));
    QCOMPARE(view.value("kvChooseBox").toArray(), (QJsonArray{"Orvane Une", "Musique Live"}));
}

void TestTelevisionExtract::recordings() {
    QTemporaryDir folder;
    // Three empty files give two expected rows. notes.txt is not listed. The dated name yields
    // logo 617 and a title for 07 Décembre 2026 at 18h00. film.avi gets the nologo icon and its
    // bare name.
    for (const char* name : {"617_Musique_Live_07122026_18h00.avi", "film.avi", "notes.txt"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QJsonObject view = extract(QStringLiteral("recordings"), folder.path());
    QCOMPARE(view.value("kvFinishedTree").toArray(),
             (QJsonArray{QJsonArray{":/television/Pictures/television/logos/617.png",
                                    "Musique Live le 07 Décembre 2026 à 18h00"},
                         QJsonArray{":/television/Pictures/television/logos/nologo.png", "film"}}));
}

QTEST_GUILESS_MAIN(TestTelevisionExtract)
#include "tst_televisionextract.moc"
