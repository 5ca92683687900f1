#pragma once

#include <QSet>
#include <QString>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

// Rich text from the network may name any file (`<img src="/dev/zero">`, `@import`). These
// documents load only the program's own resources (":/..." and "qrc:") and the local files
// allowed one by one (an advertisement's downloaded pictures); anything else loads nothing.
class SafeTextDocument : public QTextDocument {
    Q_OBJECT
public:
    using QTextDocument::QTextDocument;

    void allowFile(const QString& path) { allowedFiles.insert(path); }

    // Files larger than this are not loaded.
    static constexpr qint64 kMaxResourceSize = 8 * 1024 * 1024;

    QVariant loadResource(int type, const QUrl& name) override;

private:
    QSet<QString> allowedFiles;
};

// A text browser over a SafeTextDocument that never follows links itself (it reports them
// through anchorClicked) and never takes the keyboard focus.
class SafeTextBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit SafeTextBrowser(QWidget* parent = nullptr);

    SafeTextDocument* safeDocument() const { return safe; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    SafeTextDocument* safe;
};
