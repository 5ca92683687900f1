// The IMAP reader on whatever a server may send: responses framed from chunks of any size,
// each read as a status, SEARCH numbers and capabilities. Its promises: no response and no
// buffer past the 1 MB limit (plus the chunk being added), and nothing once it has overflowed.

#include "fuzzinput.h"
#include "imapwire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = pageBytes(data, size);
    // The first byte picks the chunk size, so that framing across reads is fuzzed too.
    const qsizetype chunk =
        bytes.isEmpty() ? 1 : 1 + (static_cast<unsigned char>(bytes.at(0)) % 64);
    imap::ResponseReader reader;
    for (qsizetype at = 1; at < bytes.size(); at += chunk) {
        reader.append(bytes.mid(at, chunk));
        while (const auto response = reader.takeResponse()) {
            require(response->size() <= imap::kMaxResponseBytes, "response past the limit");
            const imap::Response parsed = imap::parseResponse(*response);
            if (const auto numbers = imap::searchNumbers(parsed)) {
                for (const quint32 number : *numbers)
                    require(number > 0, "a SEARCH number of 0");
            }
            imap::capabilities(parsed);
            imap::responseCodeNumber(parsed, "UIDVALIDITY");
        }
        require(reader.buffered() <= imap::kMaxResponseBytes + chunk, "buffer past the limit");
        if (reader.overflowed())
            require(!reader.takeResponse(), "a response after the overflow");
    }
    return 0;
}
