#pragma once

#include <QTextBrowser>

// A read-only rich-text pane for text from the network: it never loads a file or page that the
// text names (pictures, style sheets), only the program's own resources, and it never follows
// a link itself; links are reported by anchorClicked and the pane keeps its text.
class BulletinBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit BulletinBrowser(QWidget* parent = nullptr);
};
