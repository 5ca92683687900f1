/*
 * Decodes HTML character references. decodeHtmlEntities scans for "&" and tries a numeric
 * reference after "&#" or a named one otherwise. It appends the decoded code point, as a surrogate
 * pair above U+FFFF, and copies everything else unchanged. The named references come from one
 * table built on first use from three sources: the Latin-1 list, the four markup names and the
 * other list. Only the first two groups may omit ";". Numeric values are clamped, then replaced or
 * remapped by sanitisedCode.
 */
#include "htmlentities.h"

#include <QHash>

namespace {

// The Latin-1 references, code points 160 to 255 in order. With "amp", "lt", "gt" and "quot"
// they are the names browsers also read without a closing ";".
constexpr const char* kLatin1Names[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
// The table's index i stands for code point 160 + i, so the list must hold exactly 96 names in
// order: "eacute", at index 73, decodes to 233.
static_assert(std::size(kLatin1Names) == 96);

struct NamedReference {
    const char* name;
    char32_t code;
};

// Read only with their ";".
constexpr NamedReference kOtherNames[] = {
    {"apos", 0x27},     {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},
    {"scaron", 0x161},  {"Yuml", 0x178},    {"fnof", 0x192},    {"circ", 0x2C6},
    {"tilde", 0x2DC},   {"ensp", 0x2002},   {"emsp", 0x2003},   {"thinsp", 0x2009},
    {"ndash", 0x2013},  {"mdash", 0x2014},  {"lsquo", 0x2018},  {"rsquo", 0x2019},
    {"sbquo", 0x201A},  {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bdquo", 0x201E},
    {"dagger", 0x2020}, {"Dagger", 0x2021}, {"bull", 0x2022},   {"hellip", 0x2026},
    {"permil", 0x2030}, {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"euro", 0x20AC},
    {"trade", 0x2122}};

// Code points 128 to 159 as Windows-1252 reads them; 0 where it has none.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

struct Reference {
    char32_t code = 0;
    bool withoutSemicolon = false; // may be read without its ";"
};

const QHash<QString, Reference>& namedReferences() {
    // Built once, on the first call, as a function-local static.
    static const QHash<QString, Reference> table = [] {
        QHash<QString, Reference> names;
        for (int i = 0; i < int(std::size(kLatin1Names)); ++i)
            names.insert(QString::fromLatin1(kLatin1Names[i]), {char32_t(160 + i), true});
        // The markup names may also omit ";", like the Latin-1 ones.
        names.insert(QStringLiteral("amp"), {U'&', true});
        names.insert(QStringLiteral("lt"), {U'<', true});
        names.insert(QStringLiteral("gt"), {U'>', true});
        names.insert(QStringLiteral("quot"), {U'"', true});
        for (const NamedReference& other : kOtherNames)
            names.insert(QString::fromLatin1(other.name), {other.code, false});
        return names;
    }();
    return table;
}

bool isAsciiAlphanumeric(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

int digitValue(QChar c, int base) {
    int value = -1;
    if (c >= u'0' && c <= u'9')
        value = c.unicode() - u'0';
    else if (c >= u'a' && c <= u'f')
        value = c.unicode() - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        value = c.unicode() - u'A' + 10;
    // Digits out of range count as none, so in base 10 "&#1a" reads only "1".
    return value < base ? value : -1;
}

char32_t sanitisedCode(char32_t code) {
    // Zero, values beyond Unicode and lone surrogate halves cannot stand as characters, so they
    // become U+FFFD.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0xFFFD;
    // Values 128 to 159 take their Windows-1252 reading where the table gives one, and stay as
    // they are otherwise.
    if (code >= 0x80 && code <= 0x9F && kWindows1252[code - 0x80] != 0)
        return kWindows1252[code - 0x80];
    return code;
}

void appendCode(QString& out, char32_t code) {
    // Code points above U+FFFF take two UTF-16 units.
    if (QChar::requiresSurrogates(code)) {
        out += QChar(QChar::highSurrogate(code));
        out += QChar(QChar::lowSurrogate(code));
    } else {
        out += QChar(char16_t(code));
    }
}

// A numeric reference after "&#": its code and the position after it, or nothing.
bool readNumeric(QStringView text, qsizetype& at, char32_t& code) {
    qsizetype i = at;
    int base = 10;
    // "x" or "X" selects hexadecimal; "&#x;" has no digits, so the reference fails and the "&"
    // stays as written.
    if (i < text.size() && (text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    }
    const qsizetype digitsStart = i;
    quint64 value = 0;
    for (int digit; i < text.size() && (digit = digitValue(text[i], base)) >= 0; ++i)
        value = qMin<quint64>(value * base + quint64(digit), 0x110000); // stays past the range
    if (i == digitsStart)
        return false;
    // A numeric reference may omit its ";".
    if (i < text.size() && text[i] == u';')
        ++i;
    code = sanitisedCode(char32_t(value));
    at = i;
    return true;
}

// A named reference after "&": its code and the position after it, or nothing.
bool readNamed(QStringView text, qsizetype& at, char32_t& code) {
    qsizetype end = at;
    // The name is capped at 32 characters so the lookup stays bounded on long words.
    while (end < text.size() && isAsciiAlphanumeric(text[end]) && end - at < 32)
        ++end;
    if (end == at)
        return false;
    // The whole alphanumeric run must be a known name: "&copyx;" is not found and stays as
    // written.
    const auto found = namedReferences().constFind(text.sliced(at, end - at).toString());
    if (found == namedReferences().constEnd())
        return false;
    if (end < text.size() && text[end] == u';') {
        code = found->code;
        at = end + 1;
        return true;
    }
    const bool followedByNameOrEquals =
        end < text.size() && (isAsciiAlphanumeric(text[end]) || text[end] == u'=');
    // Without ";", only the Latin-1 and markup names decode, and only when no letter, digit or "="
    // follows: "?a=1&copy=2" keeps "&copy" as written.
    if (!found->withoutSemicolon || followedByNameOrEquals)
        return false;
    code = found->code;
    at = end;
    return true;
}

} // namespace

QString decodeHtmlEntities(QStringView text) {
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (qsizetype at = text.indexOf(u'&'); at >= 0; at = text.indexOf(u'&', at)) {
        out += text.sliced(copied, at - copied);
        qsizetype next = at + 1;
        char32_t code = 0;
        const bool numeric = next < text.size() && text[next] == u'#';
        // The "#" is skipped before the digits are read; on failure `next` is discarded.
        const bool read = numeric ? readNumeric(text, ++next, code) : readNamed(text, next, code);
        if (read) {
            appendCode(out, code);
            at = next;
        } else {
            // An unread "&" is copied, and the scan resumes just after it, so "&&amp;" gives "&&".
            out += u'&';
            ++at;
        }
        copied = at;
    }
    out += text.sliced(copied);
    return out;
}
