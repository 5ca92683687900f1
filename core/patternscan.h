#pragma once

#include <QList>
#include <QRegExp>
#include <QString>
#include <QStringList>

#include <type_traits>

// One match of a pattern: where it starts, how long it is and its captured texts
// (capture 0 is the whole match).
struct PatternMatch {
    int position = -1;
    int length = -1;
    QStringList captures;

    bool operator==(const PatternMatch&) const = default;
};

// Runs one case-sensitive QRegExp (RegExp syntax, greedy or minimal) over page text and gives
// exactly what a plain QRegExp::indexIn would give: the same positions, lengths and captures.
//
// QRegExp tries every start position and may run to the end of the text from each one, so a
// page of unclosed tags makes a plain scan loop quadratic (seconds for a few hundred kilobytes).
// The scanner looks at the pattern once and uses what it learns to rule out start positions
// and text that cannot take part in a match:
//  - a pattern that ends with a fixed text is never run past the last occurrence of that text,
//    and not at all when the text does not occur;
//  - a pattern made of a fixed head followed by ".*" or ".+" can only match at an occurrence
//    of its head, and when it fails at one it fails at every later one, so it is tried there
//    alone and the scan ends at the first failure;
//  - a pattern that starts with a run of word characters (or digits, or white space) is only
//    tried where such a run starts.
// Anything it does not understand it leaves to the plain search, which is always correct.
//
// A scanner keeps the last text it scanned (shared, not copied) so that the preparation (at
// most one copy of the text) is done once per text however many matches are walked. Use one
// object on one thread.
class PatternScanner {
public:
    PatternScanner(const QString& pattern, bool minimal);

    QString pattern() const { return m_plain.pattern(); }
    bool isMinimal() const { return m_plain.isMinimal(); }
    bool isValid() const { return m_plain.isValid(); }
    int captureCount() const { return m_plain.captureCount(); }

    // Same contract as QRegExp::indexIn with CaretAtZero: the position of the first match at or
    // after offset, or -1. A negative offset counts from the end, as with QRegExp.
    int indexIn(const QString& text, int offset = 0);

    // The last match, as QRegExp reports it (-1, empty texts when the last search failed).
    int matchedLength() const;
    QString cap(int n = 0) const;
    int pos(int n = 0) const;
    QStringList capturedTexts() const;

    // Walks every match from offset 0, each search continuing at the end of the previous match
    // (one character further after an empty match, so the walk always ends). The visitor gets
    // the scanner, positioned on the match; a visitor returning bool stops the walk with false.
    template <typename Visitor> void forEachMatch(const QString& text, Visitor&& visit);

    QList<PatternMatch> matches(const QString& text);
    bool containedIn(const QString& text) { return indexIn(text) != -1; }

private:
    enum class Strategy { Plain, AtHeadOnly, AtRunStarts };
    enum class Engine { None, Plain, Anchored }; // which one holds the last match
    enum class RunClass { Word, Digit, Space };

    void analyse();
    void prepare(const QString& text);
    int searchAtHead(int offset);
    int searchAtRunStarts(int offset);
    bool tryAt(int position);
    bool inRunClass(QChar c) const;
    const QRegExp* lastEngine() const;

    QRegExp m_plain;
    QRegExp m_anchored;
    Strategy m_strategy = Strategy::Plain;
    QString m_tailLiteral;
    QString m_headLiteral;
    RunClass m_runClass = RunClass::Word;
    QChar m_runFollower;
    bool m_hasRunFollower = false;

    QString m_text;
    QString m_window; // m_text up to the end of the last tail literal
    bool m_windowEmpty = false;
    bool m_prepared = false;
    Engine m_lastEngine = Engine::None;
};

template <typename Visitor>
void PatternScanner::forEachMatch(const QString& text, Visitor&& visit) {
    int offset = 0;
    while (offset <= text.size()) {
        const int position = indexIn(text, offset);
        if (position < 0)
            return;
        const int length = matchedLength();
        if constexpr (std::is_same_v<std::invoke_result_t<Visitor, PatternScanner&>, bool>) {
            if (!visit(*this))
                return;
        } else {
            visit(*this);
        }
        offset = position + (length > 0 ? length : 1);
    }
}
