#pragma once

#include <QSet>
#include <QString>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

// Rich text from the network (notices, bulletins, advertisements) may name any file:
// `<img src="/dev/zero">`, `@import`, a style sheet link. These documents load only the
// program's own resources (":/..." and "qrc:") and the local files allowed one by one (an
// advertisement's downloaded pictures). A picture they refuse is an empty transparent one, not
// nothing: given nothing, the text layout loads the picture by its name itself.
class SafeTextDocument : public QTextDocument {
    Q_OBJECT
public:
    using QTextDocument::QTextDocument;

    void allowFile(const QString& path) { allowedFiles.insert(path); }

    // Html from the network, its table spans clamped first (displaySafeHtml): a few huge
    // spans in a kilobyte of text would hold the program for minutes.
    void setNetworkHtml(const QString& html);

    // Files larger than this are not loaded.
    static constexpr qint64 kMaxResourceSize = 8 * 1024 * 1024;

    QVariant loadResource(int type, const QUrl& name) override;

private:
    QSet<QString> allowedFiles;
};

// A read-only text browser over a SafeTextDocument that never follows links itself: it
// reports them through anchorClicked and keeps its text.
class SafeTextBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit SafeTextBrowser(QWidget* parent = nullptr);

    SafeTextDocument* safeDocument() const { return safe; }
    // Shows html from the network (see SafeTextDocument::setNetworkHtml).
    void setNetworkHtml(const QString& html) { safe->setNetworkHtml(html); }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    SafeTextDocument* safe;
};
