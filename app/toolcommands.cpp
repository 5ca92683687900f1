/*
 * Runs the --speed-test and --monitor-rates tools with no display. The flag is found in raw argv
 * and an offscreen QApplication is built. The window classes then do the work, and this code
 * prints each result they emit as one compact JSON line. The speed test runs the event loop until
 * its testFinished signal. The monitor runs until it has printed N samples or its window is
 * destroyed.
 */
#include "toolcommands.h"

#include "uimonitor.h"
#include "uirate.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QPointer>

#include <cstdio>
#include <cstring>

namespace {

const char kSpeedTestFlag[] = "--speed-test";
const char kMonitorFlag[] = "--monitor-rates";
// One sample a second for a whole day: 24 * 3600 is 86,400, the upper bound named in the usage
// message.
constexpr int kMaxSamples = 24 * 3600;

int flagIndex(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0)
            return i;
    }
    return -1;
}

void printLine(const QJsonObject& object) {
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    // Flushed after each line so a reader on a pipe sees each sample as it is printed.
    std::fflush(stdout);
}

void printError(const char* text) {
    std::fprintf(stderr, "%s\n", text);
}

// Only our own errors reach standard error: the platform's notices say nothing useful here.
void keepQuietNotices(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int runSpeedTest(const QUrl& server) {
    auto* window = new UIRate;
    // With no URL given, the window keeps the server it already has.
    if (!server.isEmpty())
        window->setServer(server);
    // Rejects a URL that is invalid or names no host, with the wrong-usage status 2.
    if (!window->server().isValid() || window->server().host().isEmpty()) {
        printError("Adresse du serveur de test de débit invalide.");
        delete window;
        return 2;
    }
    // Stays 1 if the loop ends without testFinished; otherwise it becomes 0 only when the download
    // counted more than zero bytes.
    int code = 1;
    QObject::connect(window, &UIRate::testFinished, window, [window, &code] {
        const QJsonObject view = window->resultView();
        printLine(view);
        code = view.value(QStringLiteral("download"))
                           .toObject()
                           .value(QStringLiteral("bytes"))
                           .toInteger() > 0
                   ? 0
                   : 1;
        QCoreApplication::quit();
    });
    // Called before exec, so the test's signals are handled once the event loop runs.
    window->getServer();
    QCoreApplication::exec();
    delete window;
    return code;
}

int runMonitor(int samples) {
    // QPointer becomes null if the window deletes itself, which the check before exec and the
    // final delete rely on.
    QPointer<UIMonitor> window = new UIMonitor;
    int printed = 0;
    QObject::connect(window, &UIMonitor::sampled, window, [&window, &printed, samples] {
        printLine(window->view());
        if (++printed >= samples)
            QCoreApplication::quit();
    });
    // The window closes itself when the counters cannot be read.
    QObject::connect(window, &QObject::destroyed, qApp, &QCoreApplication::quit);
    window->show();
    // If the window was already destroyed during show(), exec is skipped: the quit sent from
    // destroyed came before any loop existed and would not end it.
    if (window)
        QCoreApplication::exec();
    delete window;
    // Fewer samples than asked means the window went away early, which is reported as unreadable
    // counters.
    if (printed < samples) {
        printError("Impossible de lire les compteurs des interfaces réseau.");
        return 1;
    }
    return 0;
}

} // namespace

bool isToolCommand(int argc, char** argv) {
    return flagIndex(argc, argv, kSpeedTestFlag) > 0 || flagIndex(argc, argv, kMonitorFlag) > 0;
}

int runToolCommand(int argc, char** argv) {
    const int speedAt = flagIndex(argc, argv, kSpeedTestFlag);
    const int monitorAt = flagIndex(argc, argv, kMonitorFlag);
    QString argument;
    // When both flags are present the speed test is run; the next word is taken as its argument
    // only when it does not start with '-'.
    const int at = speedAt > 0 ? speedAt : monitorAt;
    if (at + 1 < argc && argv[at + 1][0] != '-')
        argument = QString::fromLocal8Bit(argv[at + 1]);
    // The windows need a GUI application, never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(keepQuietNotices);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Dovrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Kivano"));
    // StrictMode makes a malformed URL invalid, which runSpeedTest rejects with status 2; an empty
    // argument gives an empty URL and so the default server.
    if (speedAt > 0)
        return runSpeedTest(QUrl(argument, QUrl::StrictMode));
    bool ok = false;
    // A missing N leaves the argument empty, so toInt fails and the usage message is printed.
    const int samples = argument.toInt(&ok);
    if (!ok || samples < 1 || samples > kMaxSamples) {
        printError("Usage : kivano --monitor-rates N (N de 1 à 86400)");
        return 2;
    }
    return runMonitor(samples);
}

QList<QCommandLineOption> toolHelpOptions() {
    return {
        QCommandLineOption(QStringLiteral("speed-test"),
                           QStringLiteral("Mesure le débit descendant et remontant contre le "
                                          "serveur de test (par défaut celui des réglages) et "
                                          "affiche le résultat en JSON."),
                           QStringLiteral("[URL]")),
        QCommandLineOption(QStringLiteral("monitor-rates"),
                           QStringLiteral("Affiche N mesures du moniteur de débit, une par "
                                          "seconde, en JSON."),
                           QStringLiteral("N")),
    };
}
