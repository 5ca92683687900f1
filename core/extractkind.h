#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

// One kind of `kivano --extract KIND PATH`: what a window would show for a saved page, file or
// folder, as one JSON object. Each subsystem exports its kinds as a table; the program joins
// the tables, and `--help` and the usage message list them from there.
struct ExtractKind {
    enum class Reads { File, Folder };

    QString name;
    QString help; // one line of French
    Reads reads = Reads::File;
    std::function<QJsonObject(const QByteArray& content)> viewOfFile;
    std::function<QJsonObject(const QString& folder)> viewOfFolder;
};
using ExtractKinds = QList<ExtractKind>;

// A kind that reads one file; `help` is UTF-8.
inline ExtractKind fileExtractKind(const char* name, const char* help,
                                   std::function<QJsonObject(const QByteArray&)> view) {
    ExtractKind kind;
    kind.name = QString::fromLatin1(name);
    kind.help = QString::fromUtf8(help);
    kind.viewOfFile = std::move(view);
    return kind;
}

// The kind called `name`, or null.
inline const ExtractKind* findExtractKind(const ExtractKinds& kinds, const QString& name) {
    for (const ExtractKind& kind : kinds) {
        if (kind.name == name)
            return &kind;
    }
    return nullptr;
}
