/*
 * Lists named regular expressions for the core tests, each with a flag that says whether it runs
 * minimal or greedy. programPattern looks one up by name across the program's patterns and the
 * variants, so a test names a pattern without caring which list holds it. repeated builds long
 * inputs by repeating a unit up to a length.
 */
#pragma once

#include <QList>
#include <QString>

// The patterns the program scans pages with, as written where they are used.
struct ProgramPattern {
    // The key programPattern compares with qstrcmp; it must point at a null-terminated string that
    // outlives the list, as the literals here do.
    const char* name;
    QString pattern;
    // false means greedy: "rows" with true and "rows, greedy" with false share one pattern and
    // differ only in this flag.
    bool minimal;
};

inline QList<ProgramPattern> programPatterns() {
    // The re-delimited raw literals keep backslashes and quotes exactly as the regex engine sees
    // them.
    return {
        {"tag attributes", QStringLiteral(R"re(((\w+)=(?:\"|')(([^"|']+))(?:\"|'))+)re"), false},
        {"selected word", QStringLiteral(R"re(\bselected\b)re"), false},
        {"option content", QStringLiteral(R"re((<option.*>(.*)</option>))re"), false},
        {"td content", QStringLiteral(R"re((<td.*>(.*)</td>))re"), false},
        {"options", QStringLiteral(R"re(<option.+</option>)re"), true},
        {"cells", QStringLiteral(R"re(<td.*>((.*))</td>)re"), true},
        {"rows", QStringLiteral(R"re(<tr.*>(.*)</tr>)re"), true},
        {"link tags", QStringLiteral(R"re((<a [^>]+>))re"), false},
        {"red values", QStringLiteral(R"re(<span class="red">((.*))</span>)re"), true},
        {"box number", QStringLiteral(R"re(Orvabox est le <b>((.*))</b>)re"), true},
        {"tables", QStringLiteral(R"re(<table.*>.*</table>)re"), true},
        {"list items", QStringLiteral(R"re((<li.*</li>))re"), true},
        {"step",
         QStringLiteral(
             R"re(<li(?: class="(\w+)")?>(?:<span class="bold">Etape (\d)</span> - )?((.*))</li>)re"),
         false},
        {"links", QStringLiteral(R"re(<a .*>(.*)</a>)re"), true},
        {"dates and number", QStringLiteral(R"re(\d\d \d\d \d\d \d\d \d\d|\d\d/\d\d/\d\d\d\d)re"),
         true},
        {"plain rows", QStringLiteral(R"re(<tr>(.*)</tr>)re"), true},
        {"amount", QStringLiteral(R"re(>(([\d.]+))<)re"), false},
        {"subscription cells", QStringLiteral(R"re(>\s*(([\w\s/,.'+-]+))\s*<)re"), false},
        {"forward options",
         QStringLiteral(R"re(<option\s?(selected)?\s?value="(\d)">((.*))</option>)re"), true},
        {"closed inputs", QStringLiteral(R"re(<input.*/>)re"), true},
        {"named selects", QStringLiteral(R"re(<select name="(\w+)">.*</select>)re"), true},
        {"notification options",
         QStringLiteral(R"re(<option value="(\d)"\s*(selected)?\s*>((.*))</option>)re"), true},
        {"inputs", QStringLiteral(R"re(<input.*>)re"), true},
        {"protocol selects", QStringLiteral(R"re(<select name="redir_proto_\d+">.+</select>)re"),
         true},
        {"channel option", QStringLiteral(R"re(<option value="\d"\s+selected\s+>.*</option>)re"),
         true},
        {"paragraph", QStringLiteral(R"re(<p>((.*))</p>)re"), true},
    };
}

// Variants that reach the scanner's other paths: greedy forms of the head-and-dot-run
// patterns, other leading runs, and what must turn the shortcuts off.
inline QList<ProgramPattern> variantPatterns() {
    return {
        {"rows, greedy", QStringLiteral(R"re(<tr.*>(.*)</tr>)re"), false},
        {"options, greedy", QStringLiteral(R"re(<option.+</option>)re"), false},
        {"digit run", QStringLiteral(R"re((\d+)\.(\d*))re"), true},
        {"space run", QStringLiteral(R"re(\s+<(\w+))re"), false},
        {"word run, no follower", QStringLiteral(R"re(\w+)re"), false},
        {"optional word run", QStringLiteral(R"re((\w*)=(\w+))re"), false},
        {"optional leading group", QStringLiteral(R"re((\w+)?=")re"), false},
        {"back-reference", QStringLiteral(R"re(<(\w+).*</\1>)re"), true},
        {"back-reference into the dot run", QStringLiteral(R"re(<(.*)>\1)re"), true},
        {"lookahead", QStringLiteral(R"re(<td(?=.*</td>).*>)re"), true},
    };
}

inline ProgramPattern programPattern(const char* name) {
    // Both lists are rebuilt on each call and searched in order, program patterns first, so a name
    // in both would give the program's entry.
    for (const ProgramPattern& p : programPatterns() + variantPatterns()) {
        if (qstrcmp(p.name, name) == 0)
            return p;
    }
    // qFatal ends the process, so a misspelled name stops the run instead of yielding a default
    // pattern; nothing is returned after it.
    qFatal("no program pattern named %s", name);
}

// The unit repeated until the text is at least `size` characters long.
inline QString repeated(const QString& unit, qsizetype size) {
    QString text;
    // Reserving size plus one unit covers the final length, which stops at the first append
    // reaching size: "ab" up to 5 gives "ababab", 6 characters.
    text.reserve(size + unit.size());
    // Needs a non-empty unit whenever size is positive, since an empty one never lengthens the
    // text; a size of 0 or less gives an empty string.
    while (text.size() < size)
        text += unit;
    return text;
}
