/*
 * Builds the media player's command lines: the program to run, the arguments to watch a stream or
 * a local file, and the arguments to record now or on a schedule through stream-output chains that
 * write MPEG-TS files. File names inside a chain are quoted and escaped with escapeChainValue, and
 * a chain nested in another is escaped again so each level reads its own quotes.
 */
#include "mediaplayer.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace mediaplayer {

QString locate(const QString& configured) {
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::findExecutable(QStringLiteral("vlc"));
}

bool isPlayerExecutable(const QString& path) {
    const QFileInfo info(path);
    // The name test only requires the file name to end in "vlc", so "cvlc" passes as well as the
    // plain name.
    return info.fileName().endsWith(QLatin1String("vlc")) && info.isFile() && info.isExecutable();
}

QString browseFilter() {
    return QStringLiteral("Exécutable VLC (vlc cvlc);;Tous les fichiers (*)");
}

bool isStreamAddress(const QString& address) {
    static const QRegularExpression allowed(
        QStringLiteral("^(https?|rtsp|rtp|udp|mms)://[^\\x00-\\x20\\x7f]+$"),
        QRegularExpression::CaseInsensitiveOption);
    return allowed.match(address).hasMatch();
}

namespace {

// A local file goes as a file:// address: a name beginning with "-" can never pass for an option.
// Anything else gives nothing.
QString playerTarget(const QString& addressOrFile) {
    if (isStreamAddress(addressOrFile))
        return addressOrFile;
    // A relative path or anything else gives an empty target, and watchArguments then returns no
    // arguments at all.
    if (QDir::isAbsolutePath(addressOrFile))
        return QString::fromLatin1(QUrl::fromLocalFile(addressOrFile).toEncoded());
    return {};
}

QStringList windowOptions(bool fullscreen, bool onTop) {
    QStringList arguments;
    if (fullscreen)
        arguments << QStringLiteral("--fullscreen");
    if (onTop)
        arguments << QStringLiteral("--video-on-top");
    return arguments;
}

} // namespace

QStringList watchArguments(const QString& addressOrFile, bool fullscreen, bool onTop) {
    const QString target = playerTarget(addressOrFile);
    if (target.isEmpty())
        return {};
    return windowOptions(fullscreen, onTop) << target;
}

QStringList recordNowArguments(const QString& address, const QString& file, bool showVideo,
                               bool fullscreen, bool onTop) {
    QStringList arguments;
    if (showVideo)
        arguments = windowOptions(fullscreen, onTop);
    // The address goes last, after every option.
    arguments << QStringLiteral("--verbose") << QStringLiteral("0") << QStringLiteral("--sout")
              << (showVideo ? displayAndFileChain(file) : fileChain(file)) << address;
    return arguments;
}

QStringList scheduledRecordArguments(const QString& address, const QString& file, quint16 port) {
    // The legacy remote control ends the player on "quit"; without a terminal it only listens
    // when told to act as if it had one.
    return {QStringLiteral("--intf"),
            QStringLiteral("oldrc"),
            QStringLiteral("--rc-fake-tty"),
            QStringLiteral("--rc-host"),
            QStringLiteral("127.0.0.1:%1").arg(port),
            QStringLiteral("--sout"),
            fileChain(file),
            address};
}

// A backslash or double quote gets a backslash before it: a"b becomes a\"b.
QString escapeChainValue(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

namespace {

QString storeChain(const QString& file) {
    return QStringLiteral("std{access=file,mux=ts,dst=\"") + escapeChainValue(file) +
           QStringLiteral("\"}");
}

} // namespace

QString fileChain(const QString& file) {
    return u'#' + storeChain(file);
}

QString displayAndFileChain(const QString& file) {
    // The whole store chain is escaped once more, its quotes becoming \" at this level, so
    // duplicate reads it as one dst value and the file name is escaped twice.
    return QStringLiteral("#duplicate{dst=display,dst=") + escapeChainValue(storeChain(file)) +
           u'}';
}

} // namespace mediaplayer
