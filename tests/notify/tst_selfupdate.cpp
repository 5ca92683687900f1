/*
 * Tests self-update. ProgramUpdater downloads a program and its detached signature from the
 * simulator, verifies them with UpdateSignature against a key set for this run, and runs the
 * download to check the version it prints. It then backs up the running executable and replaces
 * it. Each update row builds a throwaway executable that prints a version, a fresh libsodium key
 * pair and whichever program and signature pages the row asks for. The row then checks the single
 * finished signal, the single alert, the files left in the folder and the stored version setting.
 * cleanup clears the key override so no test inherits another's key.
 */
#include "notify.h"
#include "notifyfixture.h"
#include "programupdater.h"
#include "settings.h"
#include "uinotify.h"
#include "updateinstaller.h"
#include "updatesignature.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <sodium.h>
#include <unistd.h>

namespace {

// Wraps a body as a shell script. The updater's version check runs it and reads what it prints, so
// the echoed text is the program's version.
QByteArray script(const QByteArray& body) {
    return "#!/bin/sh\n" + body + "\n";
}

const QByteArray kRunning = script("echo 'Kivano 4.0'");
const QByteArray kUpdate = script("echo 'Kivano 4.1'");

// A libsodium signing key pair made fresh for each test. sign returns a detached signature,
// base64-encoded with a trailing newline, which is the form served as the ".sig" page.
struct KeyPair {
    QByteArray publicKey{crypto_sign_PUBLICKEYBYTES, '\0'};
    QByteArray secretKey{crypto_sign_SECRETKEYBYTES, '\0'};
    KeyPair() {
        // libsodium must be initialised before any other call. It returns 1 when already
        // initialised, hence the test for >= 0 rather than == 0.
        QVERIFY2(sodium_init() >= 0, "libsodium");
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }
    QByteArray sign(const QByteArray& data) const {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(data.constData()),
                             quint64(data.size()),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return signature.toBase64() + '\n';
    }
};

// Gives "<absent>" for a missing file, so a comparison can tell a missing file from an empty one.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

} // namespace

class TestSelfUpdate : public QObject {
    Q_OBJECT

private:
    // The download path ends with the platform suffix, which fills the "%1" in the URL template
    // passed to start.
    QByteArray updatePath() const {
        return "update/kivano" + UpdateInstaller::platformSuffix().toLatin1();
    }

private slots:
    void cleanup() { UpdateSignature::setPublicKeyForThisRun({}); }

    // In the signature column, "good" signs the served program, "other" signs different bytes,
    // "garbage" serves text that is not base64, and "none" serves no signature page. An empty
    // announced version only requires something newer than the running 4.0. The "hanging" row
    // sleeps well past the 1000 ms version-check timeout set below.
    void update_data() {
        QTest::addColumn<QByteArray>("program");   // served; empty: 404
        QTest::addColumn<QByteArray>("signature"); // "good", "other", "none", "garbage"
        QTest::addColumn<QString>("announced");
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("backupExists");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("alert");
        const int none = int(ConsoleSimulator::Fault::None);
        const QString notInstalled =
            QStringLiteral("La mise à jour de Kivano n'a pas été installée : ");
        QTest::newRow("good") << kUpdate << QByteArray("good") << "4.1" << none << false << true
                              << "Mise à jour de Kivano accomplie.<br>Veuillez relancer Kivano.";
        QTest::newRow("404") << QByteArray() << QByteArray("good") << "4.1" << none << false
                             << false << "Can't get Kivano update : ";
        QTest::newRow("truncated")
            << kUpdate << QByteArray("good") << "4.1" << int(ConsoleSimulator::Fault::DropMidBody)
            << false << false << "Can't get Kivano update : ";
        QTest::newRow("unsigned") << kUpdate << QByteArray("none") << "4.1" << none << false
                                  << false << notInstalled + "elle n'est pas signée.";
        QTest::newRow("badly signed") << kUpdate << QByteArray("other") << "4.1" << none << false
                                      << false << notInstalled + "sa signature n'est pas valable.";
        QTest::newRow("signature garbage")
            << kUpdate << QByteArray("garbage") << "4.1" << none << false << false
            << notInstalled + "sa signature n'est pas valable.";
        QTest::newRow("another version")
            << script("echo 'Kivano 4.2'") << QByteArray("good") << "4.1" << none << false << false
            << notInstalled + "le programme téléchargé ne démarre pas ou n'est pas la version 4.1.";
        QTest::newRow("not newer")
            << script("echo 'Kivano 4.0'") << QByteArray("good") << "" << none << false << false
            << notInstalled + "le programme téléchargé ne démarre pas ou "
                              "n'est pas une version plus récente.";
        QTest::newRow("not starting")
            << QByteArray("\x7f"
                          "ELF garbage")
            << QByteArray("good") << "4.1" << none << false << false
            << notInstalled + "le programme téléchargé ne démarre pas ou n'est pas la version 4.1.";
        QTest::newRow("failing") << script("echo 'Kivano 4.1'; exit 3") << QByteArray("good")
                                 << "4.1" << none << false << false
                                 << notInstalled + "le programme téléchargé ne démarre pas ou "
                                                   "n'est pas la version 4.1.";
        QTest::newRow("hanging") << script("sleep 30; echo 'Kivano 4.1'") << QByteArray("good")
                                 << "4.1" << none << false << false
                                 << notInstalled + "le programme téléchargé ne démarre pas ou "
                                                   "n'est pas la version 4.1.";
        QTest::newRow("today's backup present")
            << kUpdate << QByteArray("good") << "4.1" << none << true << false
            << "Impossible de créer une sauvegarde de l'application actuelle.<br>Impossible "
               "d'appliquer la mise à jour.<br>";
    }

    void update() {
        QFETCH(QByteArray, program);
        QFETCH(QByteArray, signature);
        QFETCH(QString, announced);
        QFETCH(int, fault);
        QFETCH(bool, backupExists);
        QFETCH(bool, installed);
        QFETCH(QString, alert);
        NotifyFixture fixture;
        KeyPair key;
        UpdateSignature::setPublicKeyForThisRun(key.publicKey);
        QTemporaryDir folder;
        const QString executable = folder.filePath("kivano");
        {
            QFile file(executable);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kRunning);
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::ExeOwner);
        }
        // The backup name depends on today's date. A backup already present for today makes the
        // install fail, and that backup is left as it was.
        const QString backup = UpdateInstaller::backupPath(executable, QDate::currentDate());
        if (backupExists) {
            QFile file(backup);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("earlier backup");
        }
        // An empty program sets no page, so the simulator answers 404. Likewise no ".sig" page is
        // set for "none".
        if (!program.isEmpty())
            fixture.simulator().setMakerPage(updatePath(), program, "application/octet-stream");
        if (signature == "good")
            fixture.simulator().setMakerPage(updatePath() + ".sig", key.sign(program));
        else if (signature == "other")
            fixture.simulator().setMakerPage(updatePath() + ".sig", key.sign(program + "x"));
        else if (signature == "garbage")
            fixture.simulator().setMakerPage(updatePath() + ".sig", "pas du base64 !");
        fixture.simulator().setFault(updatePath(), ConsoleSimulator::Fault(fault));

        ProgramUpdater updater;
        updater.setWindow(nullptr);
        updater.setExecutablePath(executable);
        updater.setVersionCheckTimeoutMs(1000);
        QSignalSpy finished(&updater, &ProgramUpdater::finished);
        updater.start(fixture.simulator().makerBase().toString() + "update/kivano%1", announced);
        QVERIFY(updater.isBusy());
        // A second start while busy must be ignored: the checks below expect one finished signal
        // and one download.
        updater.start(fixture.simulator().makerBase().toString() + "update/kivano%1", announced);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(fixture.simulator().count(updatePath()), 1); // one update at a time
        QCOMPARE(finished.at(0).at(0).toBool(), installed);
        QVERIFY2(finished.at(0).at(1).toString().startsWith(alert),
                 qPrintable(finished.at(0).at(1).toString()));
        const QStringList alerts = NotifyFixture::takeAlerts();
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.at(0), finished.at(0).at(1).toString());
        QVERIFY(!updater.isBusy());

        // On success, the new bytes replace the executable with read and execute added for others.
        // The old contents go to the backup, and the setting records 4.1. On failure, executable,
        // backup and setting are all unchanged.
        if (installed) {
            QCOMPARE(contents(executable), program);
            QVERIFY(QFileInfo(executable).isExecutable());
            QCOMPARE(QFileInfo(executable).permissions() &
                         (QFileDevice::ExeOther | QFileDevice::ReadOther),
                     QFileDevice::ExeOther | QFileDevice::ReadOther);
            QCOMPARE(contents(backup), kRunning);
            QCOMPARE(readSetting(Setting::VersionKivano).toString(), QStringLiteral("4.1"));
        } else {
            QCOMPARE(contents(executable), kRunning);
            QCOMPARE(contents(backup),
                     backupExists ? QByteArray("earlier backup") : QByteArray("<absent>"));
            QVERIFY(readSetting(Setting::VersionKivano).toString().isEmpty());
        }
        // Nothing left behind but the program and its backup.
        QStringList expected{"kivano"};
        // Any downloaded program or signature file must be gone. Hidden files are listed too, so
        // hidden temporaries would also make the comparison fail.
        if (installed || backupExists)
            expected.append(QFileInfo(backup).fileName());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }

    void packageInstallIsNotReplaced_data() {
        QTest::addColumn<bool>("systemFolder");
        QTest::newRow("system folder") << true;
        QTest::newRow("read-only folder") << false;
    }

    void packageInstallIsNotReplaced() {
        QFETCH(bool, systemFolder);
        // The effective user is root, who can write even a folder without write permission, so the
        // read-only case would not hold.
        if (!systemFolder && ::geteuid() == 0)
            QSKIP("an administrator may write any folder");
        NotifyFixture fixture;
        QTemporaryDir folder;
        QString executable = QStringLiteral("/usr/bin/env");
        if (!systemFolder) {
            executable = folder.filePath("kivano");
            QFile file(executable);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kRunning);
            file.close();
            // The folder is made read-only so the updater cannot write its backup or new program
            // beside the executable.
            QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        Notify* notify = Notify::instance();
        notify->updater()->setExecutablePath(executable);
        // An executable that is not writable in place, either a system program or one in a
        // read-only folder, is not replaced. The popup points the user to the package manager, the
        // announced version is still stored, and nothing is requested from the simulator.
        notify->programVersionAnnounced("4.1");
        notify->programUpdating(-1, {}, fixture.simulator().makerBase().toString() + "update/k%1");
        QVERIFY(!notify->updater()->isBusy());
        UINotify* popup = notify->lastPopup();
        QVERIFY(popup);
        QVERIFY(popup->informations()->toPlainText().contains(
            QStringLiteral("mettez-le à jour avec celui-ci")));
        QVERIFY(popup->informations()->toPlainText().contains(
            QStringLiteral("gestionnaire de paquets")));
        QCOMPARE(readSetting(Setting::VersionKivano).toString(), QStringLiteral("4.1"));
        QVERIFY(fixture.simulator().received().isEmpty());
        delete popup;
        // Write permission is restored so QTemporaryDir can remove the folder when it goes out of
        // scope.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
    }

    // The suffix is "_linux-" plus the CPU architecture that Qt reports, so this check assumes a
    // Linux build.
    void platformSuffixNamesTheArchitecture() {
        QCOMPARE(UpdateInstaller::platformSuffix(),
                 QStringLiteral("_linux-") + QSysInfo::currentCpuArchitecture());
    }

    // Even with an environment variable holding a 32-byte key, publicKey must not return that key.
    // With an empty key, verify rejects a valid signature; with the matching public key, it
    // accepts it.
    void keyIsNeverTakenFromTheEnvironment() {
        UpdateSignature::setPublicKeyForThisRun({});
        qputenv("KIVANO_UPDATE_KEY", QByteArray(32, 'a').toBase64());
        QVERIFY(UpdateSignature::publicKey().size() == 0 ||
                UpdateSignature::publicKey() != QByteArray(32, 'a'));
        qunsetenv("KIVANO_UPDATE_KEY");
        KeyPair key;
        const QByteArray data = "programme";
        const QByteArray signature = key.sign(data);
        QVERIFY(!UpdateSignature::verify(reinterpret_cast<const uchar*>(data.constData()),
                                         data.size(), signature, QByteArray()));
        QVERIFY(UpdateSignature::verify(reinterpret_cast<const uchar*>(data.constData()),
                                        data.size(), signature, key.publicKey));
    }
};

QTEST_MAIN(TestSelfUpdate)
#include "tst_selfupdate.moc"
