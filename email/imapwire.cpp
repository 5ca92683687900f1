/*
 * Cuts the server's byte stream into complete responses, classifies them, and shapes command
 * arguments, all without sockets. Bytes go into ResponseReader::append, and takeResponse returns
 * one whole response at a time, literals included. parseResponse then labels each response, and
 * searchNumbers, capabilities and responseCodeNumber read values from the result. The reader's
 * buffer, lineStart and scanned carry over between calls, and an overflow makes the reader refuse
 * everything after it.
 */
#include "imapwire.h"

#include <algorithm>
#include <cctype>

namespace imap {

namespace {

// A literal announcement "{n}" or "{n+}" ending at `end` (exclusive); its length, or nothing.
std::optional<qsizetype> literalLengthBefore(const QByteArray& bytes, qsizetype start,
                                             qsizetype end) {
    // At least three bytes ("{n}") must end at `end`, and the last must be the closing brace.
    if (end - start < 3 || bytes.at(end - 1) != '}')
        return std::nullopt;
    qsizetype digitsEnd = end - 1;
    if (bytes.at(digitsEnd - 1) == '+')
        --digitsEnd;
    qsizetype digitsStart = digitsEnd;
    // At most ten digits are read, so the number always fits a qlonglong; the caller still refuses
    // lengths over kMaxResponseBytes.
    while (digitsStart > start && digitsEnd - digitsStart < 10 &&
           std::isdigit(static_cast<unsigned char>(bytes.at(digitsStart - 1))))
        --digitsStart;
    // The digits need a "{" inside the line: "BODY {12}" gives 12, while "BODY 12}" and "{+}" give
    // nothing.
    if (digitsStart == digitsEnd || digitsStart == start || bytes.at(digitsStart - 1) != '{')
        return std::nullopt;
    bool ok = false;
    const qlonglong length = bytes.mid(digitsStart, digitsEnd - digitsStart).toLongLong(&ok);
    return ok ? std::optional<qsizetype>(qsizetype(length)) : std::nullopt;
}

std::optional<Response::Status> statusWord(const QByteArray& word) {
    const QByteArray upper = word.toUpper();
    if (upper == "OK")
        return Response::Status::Ok;
    if (upper == "NO")
        return Response::Status::No;
    if (upper == "BAD")
        return Response::Status::Bad;
    if (upper == "BYE")
        return Response::Status::Bye;
    if (upper == "PREAUTH")
        return Response::Status::Preauth;
    return std::nullopt;
}

// The first word of `text` and what follows it, trimmed.
std::pair<QByteArray, QByteArray> firstWord(const QByteArray& text) {
    const qsizetype space = text.indexOf(' ');
    if (space < 0)
        return {text, {}};
    return {text.left(space), text.mid(space + 1).trimmed()};
}

bool isNumber(const QByteArray& word) {
    return !word.isEmpty() && std::all_of(word.cbegin(), word.cend(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

// The text of a status response's code, between "[" and "]", or nothing.
std::optional<QByteArray> responseCode(const Response& response) {
    // The code must open the text right after the status word: "[UIDVALIDITY 3] x" gives
    // "UIDVALIDITY 3", and an unclosed "[" gives nothing.
    if (response.status == Response::Status::None || !response.rest.startsWith('['))
        return std::nullopt;
    const qsizetype close = response.rest.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return response.rest.mid(1, close - 1);
}

} // namespace

bool isSendable(const QString& text) {
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) &&
           !text.contains(QChar(u'\0'));
}

QByteArray Argument::announcement(bool literalPlus) const {
    // n counts UTF-8 bytes, not characters: "é" is announced as "{2}".
    return '{' + QByteArray::number(literal.size()) + (literalPlus ? "+}" : "}");
}

Argument stringArgument(const QString& text) {
    // One character outside 0x20 to 0x7E sends the whole text as a literal; the empty string
    // counts as printable and goes as two quote marks.
    const bool printable = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() <= 0x7E;
    });
    Argument argument;
    if (!printable) {
        argument.isLiteral = true;
        argument.literal = text.toUtf8();
        return argument;
    }
    argument.quoted.reserve(text.size() + 2);
    argument.quoted += '"';
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            argument.quoted += '\\';
        argument.quoted += char(c.unicode());
    }
    argument.quoted += '"';
    return argument;
}

void ResponseReader::append(const QByteArray& bytes) {
    if (!tooLong)
        buffer += bytes;
}

void ResponseReader::overflow() {
    // The overflow is sticky: append drops bytes and takeResponse returns nothing from now on.
    tooLong = true;
    buffer.clear();
    lineStart = scanned = 0;
}

std::optional<QByteArray> ResponseReader::takeResponse() {
    if (tooLong)
        return std::nullopt;
    while (true) {
        // The search resumes past the bytes already known to hold no line end, so a response
        // arriving in small pieces is not rescanned from its start.
        const qsizetype lineEnd = buffer.indexOf('\n', lineStart + scanned);
        if (lineEnd < 0) {
            scanned = buffer.size() - lineStart;
            if (buffer.size() > kMaxResponseBytes)
                overflow();
            return std::nullopt;
        }
        // lineEnd counts from the buffer's start, where the pending response begins, so this
        // bounds the whole response, literals included.
        if (lineEnd >= kMaxResponseBytes) {
            overflow();
            return std::nullopt;
        }
        qsizetype end = lineEnd;
        if (end > lineStart && buffer.at(end - 1) == '\r')
            --end;
        // An announcing line does not end the response: "* 1 FETCH {3}\r\nabc)\r\n" skips the
        // three literal bytes, finds its end at index 20 and returns "* 1 FETCH {3}\r\nabc)".
        if (const auto literal = literalLengthBefore(buffer, lineStart, end)) {
            const qsizetype next = lineEnd + 1 + *literal;
            if (*literal > kMaxResponseBytes || next > kMaxResponseBytes) {
                overflow();
                return std::nullopt;
            }
            if (buffer.size() < next) {
                scanned = lineEnd - lineStart; // the literal's line is read again once it is here
                return std::nullopt;
            }
            // Jumping past the literal keeps a "\n" inside it from being taken for a line end.
            lineStart = next;
            scanned = 0;
            continue;
        }
        QByteArray response = buffer.left(end);
        buffer.remove(0, lineEnd + 1);
        lineStart = scanned = 0;
        return response;
    }
}

Response parseResponse(const QByteArray& line) {
    Response response;
    if (line == "+" || line.startsWith("+ ")) {
        response.kind = Response::Kind::Continuation;
        response.rest = line.mid(1).trimmed();
        return response;
    }
    const auto [head, afterHead] = firstWord(line);
    if (head.isEmpty())
        return response;
    const auto [word, afterWord] = firstWord(afterHead);
    if (head == "*") {
        response.kind = Response::Kind::Untagged;
        // "* BYE x" keeps "x" as rest; "* 4 EXISTS" gets keyword EXISTS and keeps "4 EXISTS" as
        // rest; "* SEARCH 2 5" gets keyword SEARCH and rest "2 5".
        if (const auto status = statusWord(word)) {
            response.status = *status;
            response.rest = afterWord;
        } else if (isNumber(word)) { // "* 4 EXISTS"
            response.keyword = firstWord(afterWord).first.toUpper();
            response.rest = afterHead;
        } else {
            response.keyword = word.toUpper();
            response.rest = afterWord;
        }
        return response;
    }
    response.kind = Response::Kind::Tagged;
    response.tag = head;
    // On a tagged line only OK, NO and BAD count; any other second word stays in rest with status
    // None. The tag keeps its case.
    const auto status = statusWord(word);
    if (status && (*status == Response::Status::Ok || *status == Response::Status::No ||
                   *status == Response::Status::Bad)) {
        response.status = *status;
        response.rest = afterWord;
    } else {
        response.rest = afterHead;
    }
    return response;
}

std::optional<QList<quint32>> searchNumbers(const Response& response) {
    // Non-digit words, zero and values too big for quint32 are skipped; order and duplicates stay
    // as sent. An empty "* SEARCH" gives an empty list.
    if (response.kind != Response::Kind::Untagged || response.keyword != "SEARCH")
        return std::nullopt;
    QList<quint32> numbers;
    const QList<QByteArray> words = response.rest.split(' ');
    for (const QByteArray& word : words) {
        if (!isNumber(word))
            continue;
        bool ok = false;
        const quint32 number = word.toUInt(&ok);
        if (ok && number > 0)
            numbers.append(number);
    }
    return numbers;
}

std::optional<QSet<QByteArray>> capabilities(const Response& response) {
    QByteArray names;
    // The code may come from any status response, e.g. "* OK [CAPABILITY IMAP4rev1 STARTTLS]
    // ready".
    if (response.kind == Response::Kind::Untagged && response.keyword == "CAPABILITY") {
        names = response.rest;
    } else if (const auto code = responseCode(response)) {
        const auto [word, rest] = firstWord(*code);
        if (word.toUpper() != "CAPABILITY")
            return std::nullopt;
        names = rest;
    } else {
        return std::nullopt;
    }
    QSet<QByteArray> set;
    const QList<QByteArray> words = names.split(' ');
    for (const QByteArray& word : words) {
        if (!word.isEmpty())
            set.insert(word.toUpper());
    }
    return set;
}

std::optional<quint32> responseCodeNumber(const Response& response, const QByteArray& code) {
    const auto text = responseCode(response);
    if (!text)
        return std::nullopt;
    const auto [word, value] = firstWord(*text);
    // The code name matches in any case, but the value must be one run of digits: "[UIDVALIDITY 5
    // x]" gives nothing.
    if (word.toUpper() != code.toUpper() || !isNumber(value))
        return std::nullopt;
    bool ok = false;
    const quint32 number = value.toUInt(&ok);
    return ok ? std::optional<quint32>(number) : std::nullopt;
}

} // namespace imap
