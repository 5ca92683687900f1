#pragma once

#include <QString>
#include <QStringList>

// The external media player (VLC) as the television window and the recorder start it: where it
// is, which addresses it may be given, and the argument lists of each kind of start. Every
// start passes a program and a list of arguments, never a line for a shell to split, so an
// address or a file name is always exactly one argument.
namespace mediaplayer {

// The configured path when there is one, else "vlc" found on the PATH; empty when neither.
QString locate(const QString& configured);

// An existing executable file whose name ends in "vlc" ("vlc", "cvlc", a wrapper's name).
bool isPlayerExecutable(const QString& path);

// Filter of the file dialog that looks for the player.
QString browseFilter();

// Stream addresses the player may be handed: http, https, rtp, rtsp, udp and mms only. Anything
// else (another scheme, a leading "-" the player would read as an option, a line break) is
// refused.
bool isStreamAddress(const QString& address);

// Watching a stream, or one of our own recording files (given as an absolute path); empty for
// anything else.
QStringList watchArguments(const QString& addressOrFile, bool fullscreen, bool onTop);

// Recording at once, started detached: the stream goes to `file`, shown as well when
// `showVideo` is on.
QStringList recordNowArguments(const QString& address, const QString& file, bool showVideo,
                               bool fullscreen, bool onTop);

// A scheduled recording: headless, with the remote control listening on 127.0.0.1:`port` so
// that "quit" ends the player.
QStringList scheduledRecordArguments(const QString& address, const QString& file, quint16 port);

// Stream-output chains. The file name is quoted and escaped so that it reaches the player
// exactly (an unquoted name is cut at a comma); inside duplicate{} the inner chain is escaped
// once more, since the player unescapes it once on the way in.
QString escapeChainValue(const QString& text);
QString fileChain(const QString& file);
QString displayAndFileChain(const QString& file);

} // namespace mediaplayer
