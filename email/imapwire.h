#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The IMAP dialogue as bytes, without sockets: how our arguments go on the wire, how the
// server's response lines are framed, and what a line says. Pure functions, tested alone.
namespace imap {

// No response line of ours may grow past this (literals included): a server that sends more
// is faulty.
inline constexpr qsizetype kMaxResponseBytes = 1024 * 1024;

// Text that must never reach the server inside a command: it would end the command early.
bool isSendable(const QString& text);

// One string argument of a command. Printable 7-bit text goes as a quoted string ("\"" and "\\"
// escaped); anything else as a literal of its UTF-8 bytes, announced by "{n}" (or "{n+}" when
// the server takes non-synchronising literals) and sent once the server has said to go on.
struct Argument {
    QByteArray quoted;  // the quoted string, when the text can be quoted
    QByteArray literal; // the literal's bytes otherwise
    bool isLiteral = false;

    // "{n}" or "{n+}".
    QByteArray announcement(bool literalPlus) const;
};
Argument stringArgument(const QString& text);

// Cuts the server's bytes into response lines. A line ending in "{n}" carries a literal of n
// bytes, which belongs to the same response: the line goes on after it. The CR LF at the end is
// removed; the bytes of a literal are kept as they came.
class ResponseReader {
public:
    void append(const QByteArray& bytes);

    // The next complete response, or nothing while one is still coming (or after overflow).
    std::optional<QByteArray> takeResponse();
    // A response grew past kMaxResponseBytes: the dialogue cannot go on.
    bool overflowed() const { return tooLong; }

    qsizetype buffered() const { return buffer.size(); }

private:
    void overflow();

    QByteArray buffer;
    qsizetype lineStart = 0; // where the pending response's current line begins (after literals)
    qsizetype scanned = 0;   // bytes from lineStart known to hold no line end
    bool tooLong = false;
};

// What one response line is.
struct Response {
    enum class Kind { Untagged, Continuation, Tagged, Malformed };
    enum class Status { None, Ok, No, Bad, Bye, Preauth };

    Kind kind = Kind::Malformed;
    QByteArray tag; // tagged responses
    Status status = Status::None;
    QByteArray rest;    // what follows the tag and status word (or "*" for data), trimmed
    QByteArray keyword; // untagged data: its first word, upper-cased ("SEARCH", "CAPABILITY")
};
Response parseResponse(const QByteArray& line);

// The message numbers or UIDs of a "* SEARCH" response; nothing for any other line.
std::optional<QList<quint32>> searchNumbers(const Response& response);

// The capabilities named by a "* CAPABILITY" response, or by a "[CAPABILITY ...]" response
// code of a status response; upper-cased. Nothing when the line names none.
std::optional<QSet<QByteArray>> capabilities(const Response& response);

// The value of a numeric response code ("[UIDVALIDITY 3857529045]") of a status response.
std::optional<quint32> responseCodeNumber(const Response& response, const QByteArray& code);

} // namespace imap
