#include "pageextract.h"

#include "pageviews.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>

#include <cstdio>
#include <cstring>

namespace {

const char kExtractFlag[] = "--extract";

// Only our own errors reach standard error: the platform's notices (no runtime folder, no
// fonts) say nothing about the page.
void keepQuietNotices(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

void printError(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

int usageError() {
    printError(QStringLiteral("Usage : kivano --extract TYPE FICHIER\n"
                              "TYPE : line, subscribe, invoices, telephony ou television."));
    return 2;
}

// The saved page, or nothing (the reason told on standard error).
std::optional<QByteArray> readPageFile(const QString& file) {
    const QFileInfo info(file);
    if (!info.exists()) {
        printError(QStringLiteral("Le fichier « %1 » n'existe pas.").arg(file));
        return std::nullopt;
    }
    if (info.isDir()) {
        printError(QStringLiteral("« %1 » est un dossier, pas une page enregistrée.").arg(file));
        return std::nullopt;
    }
    QFile input(file);
    QByteArray page;
    if (input.open(QIODevice::ReadOnly))
        page = input.readAll();
    if (!input.isOpen() || input.error() != QFileDevice::NoError) {
        qWarning("Cannot read %s: %s", qPrintable(file), qPrintable(input.errorString()));
        printError(QStringLiteral("Impossible de lire le fichier « %1 ».").arg(file));
        return std::nullopt;
    }
    return page;
}

int flagIndex(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kExtractFlag) == 0)
            return i;
    }
    return -1;
}

} // namespace

std::optional<QJsonObject> pageView(const QString& kind, const QByteArray& page) {
    if (kind == QLatin1String("line"))
        return lineFeatureView(extractLineFeatures(page));
    if (kind == QLatin1String("subscribe"))
        return subscribeView(extractSubscribeLines(page));
    if (kind == QLatin1String("invoices"))
        return invoicesView(extractInvoices(page));
    if (kind == QLatin1String("telephony"))
        return telephonyView(extractTelephony(page));
    if (kind == QLatin1String("television"))
        return televisionView(extractTelevision(page));
    return std::nullopt;
}

int runExtract(const QString& kind, const QString& file) {
    if (!pageView(kind, QByteArray()))
        return usageError();
    const std::optional<QByteArray> page = readPageFile(file);
    if (!page)
        return 1;
    const QByteArray json = QJsonDocument(*pageView(kind, *page)).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    std::fputc('\n', stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

bool isExtractCommand(int argc, char** argv) {
    return flagIndex(argc, argv) > 0;
}

int runExtractCommand(int argc, char** argv) {
    const int at = flagIndex(argc, argv);
    if (at < 0 || at + 2 >= argc)
        return usageError();
    // Read before the application takes its own options out of argv.
    const QString kind = QString::fromLocal8Bit(argv[at + 1]);
    const QString file = QFile::decodeName(argv[at + 2]);
    // Text conversion needs a GUI application, but never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(keepQuietNotices);
    QGuiApplication app(argc, argv);
    return runExtract(kind, file);
}

QCommandLineOption extractHelpOption() {
    return QCommandLineOption(
        QStringLiteral("extract"),
        QStringLiteral("Lit une page enregistrée de l'espace abonné et affiche en JSON ce que la "
                       "fenêtre correspondante montrerait. TYPE : line, subscribe, invoices, "
                       "telephony ou television."),
        QStringLiteral("TYPE FICHIER"));
}
