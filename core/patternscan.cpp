#include "patternscan.h"

#include <optional>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx"))) void zeroUpperVectorHalves() {
    _mm256_zeroupper();
}
#endif

// Some library code (Qt's string hashing, for one) returns with the upper halves of the AVX
// registers still in use. On some processors every SSE instruction of the regular expression
// engine then pays a transition penalty, making a match several times slower, until they are
// cleared: what compilers do themselves at each switch between the two kinds of code.
void prepareVectorUnit() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool hasAvx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
    if (hasAvx)
        zeroUpperVectorHalves();
#endif
}

// The shape of a pattern, as far as the scanner needs it. Only a well-known subset of the
// QRegExp syntax is read; anything else makes the parse fail and the pattern runs unaided.
struct Node {
    enum class Kind {
        Literal,
        AnyChar,
        CharClass,
        Assertion,
        Lookahead,
        Backref,
        Group,
        Alternation,
        Sequence
    };
    Kind kind = Kind::Sequence;
    QChar literal;
    QString classText; // "\w", "\d", "\s" or a bracket expression
    int min = 1;
    int max = 1; // negative: unbounded
    std::vector<Node> children;

    bool once() const { return min == 1 && max == 1; }
};

class PatternParser {
public:
    explicit PatternParser(const QString& pattern)
        : m_pattern(pattern) {}

    std::optional<Node> parse() {
        Node root = alternation();
        if (!m_ok || m_at != m_pattern.size())
            return std::nullopt;
        return root;
    }

private:
    bool atEnd() const { return m_at >= m_pattern.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_pattern.at(m_at); }
    bool fail() {
        m_ok = false;
        return false;
    }

    Node alternation() {
        Node first = sequence();
        if (peek() != u'|')
            return first;
        Node alt;
        alt.kind = Node::Kind::Alternation;
        alt.children.push_back(std::move(first));
        while (m_ok && peek() == u'|') {
            ++m_at;
            alt.children.push_back(sequence());
        }
        return alt;
    }

    Node sequence() {
        Node seq;
        while (m_ok && !atEnd() && peek() != u'|' && peek() != u')') {
            Node item;
            if (!atom(item) || !quantifier(item))
                break;
            seq.children.push_back(std::move(item));
        }
        return seq;
    }

    bool atom(Node& node) {
        const QChar c = m_pattern.at(m_at++);
        switch (c.unicode()) {
        case u'(':
            return group(node);
        case u'[':
            return bracket(node);
        case u'.':
            node.kind = Node::Kind::AnyChar;
            return true;
        case u'^':
        case u'$':
            node.kind = Node::Kind::Assertion;
            return true;
        case u'\\':
            return escape(node);
        case u'*':
        case u'+':
        case u'?':
        case u'{':
        case u'}':
        case u']':
            return fail();
        default:
            node.kind = Node::Kind::Literal;
            node.literal = c;
            return true;
        }
    }

    bool group(Node& node) {
        node.kind = Node::Kind::Group;
        if (peek() == u'?') {
            const QStringView rest = QStringView(m_pattern).mid(m_at);
            if (rest.startsWith(u"?=") || rest.startsWith(u"?!"))
                node.kind = Node::Kind::Lookahead;
            else if (!rest.startsWith(u"?:"))
                return fail();
            m_at += 2;
        }
        node.children.push_back(alternation());
        if (!m_ok || peek() != u')')
            return fail();
        ++m_at;
        return true;
    }

    bool bracket(Node& node) {
        const qsizetype start = m_at - 1;
        if (peek() == u'^')
            ++m_at;
        if (peek() == u']')
            return fail(); // a leading ']' is read differently by different engines
        while (!atEnd() && peek() != u']') {
            if (peek() == u'\\')
                ++m_at;
            ++m_at;
        }
        if (atEnd())
            return fail();
        ++m_at;
        node.kind = Node::Kind::CharClass;
        node.classText = m_pattern.mid(start, m_at - start);
        return true;
    }

    bool escape(Node& node) {
        if (atEnd())
            return fail();
        const QChar e = m_pattern.at(m_at++);
        if (QStringView(u"wWdDsS").contains(e)) {
            node.kind = Node::Kind::CharClass;
            node.classText = QStringLiteral("\\") + e;
            return true;
        }
        if (e == u'b' || e == u'B') {
            node.kind = Node::Kind::Assertion;
            return true;
        }
        if (e >= u'1' && e <= u'9') {
            node.kind = Node::Kind::Backref;
            return true;
        }
        static const struct {
            char16_t letter;
            char16_t value;
        } controls[] = {{u'n', u'\n'}, {u't', u'\t'}, {u'r', u'\r'}, {u'f', u'\f'}, {u'v', u'\v'}};
        node.kind = Node::Kind::Literal;
        for (const auto& control : controls) {
            if (e == control.letter) {
                node.literal = QChar(control.value);
                return true;
            }
        }
        if (e.isLetterOrNumber() || e.unicode() > 0x7f)
            return fail();
        node.literal = e;
        return true;
    }

    bool quantifier(Node& node) {
        const QChar q = peek();
        if (q == u'{')
            return fail();
        if (q != u'*' && q != u'+' && q != u'?')
            return true;
        if (node.kind == Node::Kind::Assertion || node.kind == Node::Kind::Lookahead)
            return fail();
        ++m_at;
        node.min = q == u'+' ? 1 : 0;
        node.max = q == u'?' ? 1 : -1;
        const QChar next = peek();
        if (next == u'*' || next == u'+' || next == u'?' || next == u'{')
            return fail();
        return true;
    }

    QString m_pattern;
    qsizetype m_at = 0;
    bool m_ok = true;
};

bool contains(const Node& node, Node::Kind kind) {
    if (node.kind == kind)
        return true;
    for (const Node& child : node.children) {
        if (contains(child, kind))
            return true;
    }
    return false;
}

// The items every match is the concatenation of, looking through groups that are neither
// repeated nor optional nor split by alternatives.
void flattenSequence(const Node& sequence, std::vector<const Node*>& out) {
    for (const Node& item : sequence.children) {
        const bool plainGroup = item.kind == Node::Kind::Group && item.once() &&
                                item.children.front().kind == Node::Kind::Sequence;
        if (plainGroup)
            flattenSequence(item.children.front(), out);
        else
            out.push_back(&item);
    }
}

std::vector<const Node*> flatten(const Node& root) {
    std::vector<const Node*> items;
    if (root.kind == Node::Kind::Sequence)
        flattenSequence(root, items);
    else
        items.push_back(&root);
    return items;
}

bool isFixedChar(const Node* item) {
    return item->kind == Node::Kind::Literal && item->once();
}

QString tailLiteral(const std::vector<const Node*>& items) {
    QString tail;
    for (auto it = items.rbegin(); it != items.rend() && isFixedChar(*it); ++it)
        tail.prepend((*it)->literal);
    return tail;
}

// The fixed head of a pattern of the form head + ".*" or ".+" + anything.
QString headBeforeDotRun(const std::vector<const Node*>& items) {
    QString head;
    size_t i = 0;
    for (; i < items.size() && isFixedChar(items[i]); ++i)
        head.append(items[i]->literal);
    if (head.isEmpty() || i == items.size())
        return QString();
    const Node* next = items[i];
    const bool dotRun = next->kind == Node::Kind::AnyChar && next->min <= 1 && next->max < 0;
    return dotRun ? head : QString();
}

// A character-class run that every match starts with, and the character (if any) that must
// follow the run. Each level is a sequence and the group it sits in (null at the top).
struct LeadingRun {
    const Node* run = nullptr;
    std::optional<QChar> follower;
};

LeadingRun leadingRun(const Node& root) {
    struct Level {
        const Node* sequence;
        const Node* group;
    };
    std::vector<Level> levels;
    const Node* sequence = &root;
    const Node* group = nullptr;
    LeadingRun found;
    while (sequence->kind == Node::Kind::Sequence && !sequence->children.empty()) {
        levels.push_back({sequence, group});
        const Node& first = sequence->children.front();
        if (first.kind == Node::Kind::Group && first.min >= 1) {
            group = &first;
            sequence = &first.children.front();
            continue;
        }
        const bool knownClass =
            first.kind == Node::Kind::CharClass &&
            (first.classText == QLatin1String("\\w") || first.classText == QLatin1String("\\d") ||
             first.classText == QLatin1String("\\s"));
        if (knownClass && first.min >= 1 && first.max < 0)
            found.run = &first;
        break;
    }
    if (!found.run)
        return found;
    // What comes right after the run: the next item of the innermost sequence that has one,
    // climbing only out of groups that are matched exactly once.
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        if (level->sequence->children.size() > 1) {
            const Node& next = level->sequence->children[1];
            if (next.kind == Node::Kind::Literal && next.min >= 1)
                found.follower = next.literal;
            break;
        }
        if (!level->group || !level->group->once())
            break;
    }
    return found;
}

} // namespace

PatternScanner::PatternScanner(const QString& pattern, bool minimal)
    : m_plain(pattern, Qt::CaseSensitive, QRegExp::RegExp)
    , m_anchored(QLatin1String("^(?:") + pattern + QLatin1Char(')'), Qt::CaseSensitive,
                 QRegExp::RegExp) {
    m_plain.setMinimal(minimal);
    m_anchored.setMinimal(minimal);
    analyse();
}

void PatternScanner::analyse() {
    if (!m_plain.isValid() || !m_anchored.isValid())
        return;
    const std::optional<Node> root = PatternParser(m_plain.pattern()).parse();
    if (!root)
        return;
    const std::vector<const Node*> items = flatten(*root);
    // A lookahead could read past the end of the match, so the text must stay whole.
    if (!contains(*root, Node::Kind::Lookahead))
        m_tailLiteral = tailLiteral(items);
    // Both start-position arguments move a match start; a back-reference would change with it.
    if (contains(*root, Node::Kind::Backref))
        return;
    m_headLiteral = headBeforeDotRun(items);
    if (!m_headLiteral.isEmpty()) {
        m_strategy = Strategy::AtHeadOnly;
        return;
    }
    const LeadingRun run = leadingRun(*root);
    if (!run.run)
        return;
    m_strategy = Strategy::AtRunStarts;
    const QString& cls = run.run->classText;
    m_runClass = cls == QLatin1String("\\w")   ? RunClass::Word
                 : cls == QLatin1String("\\d") ? RunClass::Digit
                                               : RunClass::Space;
    // A follower inside the class could end the run early, so it tells nothing then.
    m_hasRunFollower = run.follower && !inRunClass(*run.follower);
    if (m_hasRunFollower)
        m_runFollower = *run.follower;
}

bool PatternScanner::inRunClass(QChar c) const {
    switch (m_runClass) {
    case RunClass::Word:
        return c.isLetterOrNumber() || c.isMark() || c == u'_';
    case RunClass::Digit:
        return c.isDigit();
    case RunClass::Space:
        return c.isSpace();
    }
    return false;
}

void PatternScanner::prepare(const QString& text) {
    // The kept copy pins the text's buffer, so an equal address means the same text.
    const bool sameText = m_text.constData() == text.constData() && m_text.size() == text.size();
    if (m_prepared && sameText)
        return;
    m_prepared = true;
    m_text = text;
    m_windowEmpty = false;
    if (m_tailLiteral.isEmpty()) {
        m_window = text;
        return;
    }
    // Every match ends with the tail literal, so nothing past its last occurrence can matter.
    const qsizetype last = text.lastIndexOf(m_tailLiteral);
    if (last < 0) {
        m_windowEmpty = true;
        m_window.clear();
        return;
    }
    const qsizetype end = last + m_tailLiteral.size();
    m_window = end == text.size() ? text : text.left(end);
}

int PatternScanner::indexIn(const QString& text, int offset) {
    m_lastEngine = Engine::None;
    prepareVectorUnit();
    if (offset < 0) {
        // Counted from the end of the whole text: rare enough to leave to the plain engine.
        const int position = m_plain.indexIn(text, offset);
        if (position >= 0)
            m_lastEngine = Engine::Plain;
        return position;
    }
    prepare(text);
    if (m_windowEmpty || offset > m_window.size())
        return -1;
    switch (m_strategy) {
    case Strategy::AtHeadOnly:
        return searchAtHead(offset);
    case Strategy::AtRunStarts:
        return searchAtRunStarts(offset);
    case Strategy::Plain:
        break;
    }
    const int position = m_plain.indexIn(m_window, offset);
    if (position >= 0)
        m_lastEngine = Engine::Plain;
    return position;
}

// A match starts with the head, and a match at a later head gives one at any earlier head
// (the dot run takes the text between them), so only the first head can start a match.
int PatternScanner::searchAtHead(int offset) {
    const qsizetype head = m_window.indexOf(m_headLiteral, offset);
    if (head < 0)
        return -1;
    return tryAt(int(head)) ? int(head) : -1;
}

// A match starting inside a run would also match one character earlier (the leading run takes
// one more character), so the leftmost match starts at the offset or where a run starts.
int PatternScanner::searchAtRunStarts(int offset) {
    const QChar* chars = m_window.constData();
    const int size = int(m_window.size());
    int at = offset;
    while (at < size) {
        if (!inRunClass(chars[at])) {
            ++at;
            continue;
        }
        const int start = at;
        while (at < size && inRunClass(chars[at]))
            ++at;
        const bool followed = !m_hasRunFollower || (at < size && chars[at] == m_runFollower);
        if (followed && tryAt(start))
            return start;
    }
    return -1;
}

bool PatternScanner::tryAt(int position) {
    if (m_anchored.indexIn(m_window, position, QRegExp::CaretAtOffset) != position)
        return false;
    m_lastEngine = Engine::Anchored;
    return true;
}

const QRegExp* PatternScanner::lastEngine() const {
    switch (m_lastEngine) {
    case Engine::Plain:
        return &m_plain;
    case Engine::Anchored:
        return &m_anchored;
    case Engine::None:
        break;
    }
    return nullptr;
}

int PatternScanner::matchedLength() const {
    const QRegExp* engine = lastEngine();
    return engine ? engine->matchedLength() : -1;
}

QString PatternScanner::cap(int n) const {
    const QRegExp* engine = lastEngine();
    return engine ? engine->cap(n) : QString();
}

int PatternScanner::pos(int n) const {
    const QRegExp* engine = lastEngine();
    return engine ? engine->pos(n) : -1;
}

QStringList PatternScanner::capturedTexts() const {
    if (const QRegExp* engine = lastEngine())
        return engine->capturedTexts();
    return QStringList(captureCount() + 1, QString());
}

QList<PatternMatch> PatternScanner::matches(const QString& text) {
    QList<PatternMatch> found;
    forEachMatch(text, [&found](const PatternScanner& scanner) {
        found.append({scanner.pos(), scanner.matchedLength(), scanner.capturedTexts()});
    });
    return found;
}
