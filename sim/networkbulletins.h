#pragma once

#include <QByteArray>

class ConsoleSimulator;

// The three bulletins of the maker's information server (network state, provider news, box
// updates), as plain text files under "icoreseauorvane/", in UTF-8.
namespace sim::bulletins {

inline constexpr char NetworkStatePath[] = "icoreseauorvane/etatre.txt";
inline constexpr char NewsPath[] = "icoreseauorvane/nouvorvane.txt";
inline constexpr char BoxUpdatesPath[] = "icoreseauorvane/majobx.txt";

QByteArray networkState();
QByteArray news(); // holds a link to the provider's site
QByteArray boxUpdates();

// Shapes a bulletin file can take, for tests.
enum class Variant {
    TwoLines, // "ligne 1\nligne 2"
    Crlf,     // the same with "\r\n"
    Nul,      // text, a zero byte, more text
    HtmlLink, // HTML with an http link
    Empty,
    Latin1,  // not valid UTF-8
    Hostile, // javascript: and file: links, a local picture, a relative picture
};
QByteArray variant(Variant kind);

// Serves the three bulletins on the simulator's maker host.
void registerBulletins(ConsoleSimulator& simulator);

} // namespace sim::bulletins
