/*
 * Handles the --extract command. The flag is found in raw argv before any application exists, and
 * the kind name is looked up in the joined table. The path is read either as a folder or as one
 * bounded regular file. The kind's view is then printed as compact JSON on standard output. Errors
 * go to standard error, with exit status 2 for wrong usage and 1 for unreadable input or a failed
 * write.
 */
#include "extractcommand.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

const char kExtractFlag[] = "--extract";

// Only our own errors reach standard error: the platform's notices (no runtime folder, no
// fonts) say nothing about the page.
void keepQuietNotices(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Debug, info and warning messages are dropped, including the qWarning issued in
    // readSavedFile.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

void printError(const QString& text) {
    // Converted to the local 8-bit encoding so the accented messages reach the terminal in its own
    // encoding.
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

QString kindList() {
    QStringList names;
    for (const ExtractKind& kind : allExtractKinds())
        names << kind.name;
    return names.join(QStringLiteral(", "));
}

int usageError() {
    QString text = QStringLiteral("Usage : kivano --extract TYPE CHEMIN\nTYPE :\n");
    for (const ExtractKind& kind : allExtractKinds())
        text += QStringLiteral("  %1  %2\n").arg(kind.name, kind.help);
    printError(text.trimmed());
    // Status 2 is the wrong-usage exit code.
    return 2;
}

// The saved file, or nothing (the reason told on standard error). Only a regular file of a
// sane size is read: a device such as /dev/zero never ends and a FIFO may never answer.
std::optional<QByteArray> readSavedFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        printError(QStringLiteral("Le fichier « %1 » n'existe pas.").arg(path));
        return std::nullopt;
    }
    if (info.isDir()) {
        printError(QStringLiteral("« %1 » est un dossier, pas une page enregistrée.").arg(path));
        return std::nullopt;
    }
    if (!info.isFile()) {
        printError(QStringLiteral("« %1 » n'est pas un fichier ordinaire.").arg(path));
        return std::nullopt;
    }
    // Checked before opening: with the 64 MiB limit a file of 67,108,865 bytes is refused here,
    // and the message shows 64 * 1024 * 1024 / (1024 * 1024), that is 64.
    if (info.size() > kMaxExtractFileSize) {
        printError(QStringLiteral("Le fichier « %1 » est trop grand pour être une page "
                                  "enregistrée (plus de %2 Mo).")
                       .arg(path, QString::number(kMaxExtractFileSize / (1024 * 1024))));
        return std::nullopt;
    }
    QFile input(path);
    QByteArray content;
    // Reads at most one byte past the limit, so a file that grew after the size check is caught by
    // the test below.
    if (input.open(QIODevice::ReadOnly))
        content = input.read(kMaxExtractFileSize + 1);
    // A failed open, a read error and an over-size read all give the same message; the Qt error
    // string goes only to qWarning, which the quiet handler drops.
    if (!input.isOpen() || input.error() != QFileDevice::NoError ||
        content.size() > kMaxExtractFileSize) {
        qWarning("Cannot read %s: %s", qPrintable(path), qPrintable(input.errorString()));
        printError(QStringLiteral("Impossible de lire le fichier « %1 ».").arg(path));
        return std::nullopt;
    }
    return content;
}

std::optional<QJsonObject> extractView(const ExtractKind& kind, const QString& path) {
    // Folder kinds skip readSavedFile's checks and pass the path itself to viewOfFolder.
    if (kind.reads == ExtractKind::Reads::Folder) {
        if (!QFileInfo(path).isDir()) {
            printError(QStringLiteral("« %1 » n'est pas un dossier.").arg(path));
            return std::nullopt;
        }
        return kind.viewOfFolder(path);
    }
    const std::optional<QByteArray> content = readSavedFile(path);
    if (!content)
        return std::nullopt;
    return kind.viewOfFile(*content);
}

int flagIndex(int argc, char** argv) {
    // Starts at 1 to skip the program name and returns the first match only, so isExtractCommand
    // can test for a result above 0.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kExtractFlag) == 0)
            return i;
    }
    return -1;
}

} // namespace

int runExtract(const QString& kindName, const QString& path) {
    const ExtractKinds kinds = allExtractKinds();
    // kinds is kept alive for the whole call because kind points into it.
    const ExtractKind* kind = findExtractKind(kinds, kindName);
    if (!kind)
        return usageError();
    const std::optional<QJsonObject> view = extractView(*kind, path);
    if (!view)
        return 1;
    const QByteArray json = QJsonDocument(*view).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    std::fputc('\n', stdout);
    // A failed flush gives status 1 even though the JSON was handed to the stream.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

bool isExtractCommand(int argc, char** argv) {
    return flagIndex(argc, argv) > 0;
}

int runExtractCommand(int argc, char** argv) {
    const int at = flagIndex(argc, argv);
    // Both KIND and PATH must follow the flag: with the flag at index 1, argc must be at least 4.
    if (at < 0 || at + 2 >= argc)
        return usageError();
    // Read before the application takes its own options out of argv.
    const QString kind = QString::fromLocal8Bit(argv[at + 1]);
    // decodeName converts the path with the file-system encoding, while the kind name uses the
    // local 8-bit one.
    const QString path = QFile::decodeName(argv[at + 2]);
    // Text conversion needs a GUI application, but never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(keepQuietNotices);
    // Created only after the platform variable and the message handler are in place, so both apply
    // to it.
    QGuiApplication app(argc, argv);
    return runExtract(kind, path);
}

QCommandLineOption extractHelpOption() {
    return QCommandLineOption(
        QStringLiteral("extract"),
        QStringLiteral("Lit une page enregistrée de l'espace abonné (ou un fichier, un dossier) et "
                       "affiche en JSON ce que la fenêtre correspondante montrerait. TYPE : %1.")
            .arg(kindList()),
        QStringLiteral("TYPE CHEMIN"));
}
