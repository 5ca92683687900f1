#pragma once

#include "kvdialog.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QIODevice;
class QTemporaryFile;

namespace Ui {
class UIPublicity;
}

// The maker's advertisement: a web page shown with its pictures in a skinned window sized by
// its format ("400x400"). The pictures are downloaded first (one download per distinct
// picture) and the page is shown with them. While it is open the regular polling waits; its
// hiding ends the advertisement phase.
class UIPublicity : public kvDialog {
    Q_OBJECT
public:
    // The one window: created on first use, then given its format and page on every call.
    static UIPublicity* instance(const QString& mode, const QUrl& page, QWidget* parent);
    ~UIPublicity() override;

    QByteArray pageBytes() const { return page; }
    QStringList imageTags() const { return tags; }
    // The downloaded pictures' files, by src.
    QStringList pictureFiles() const;
    bool isWaiting() const { return waitCursor; }

signals:
    void hidden();

public slots:
    void reject() override;
    void on_tbSource_anchorClicked(const QUrl& url);
    void setMode(const QString& mode);
    void openUrl(const QUrl& address);
    void readPage(const QByteArray& bytes, bool error);
    void pixmapsDone(bool error);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    explicit UIPublicity(QWidget* parent);

    void pictureFinished(int id, bool error, QIODevice* device);
    void restoreCursor();
    void dropPictures();

    std::unique_ptr<Ui::UIPublicity> ui;
    QByteArray page;
    QString pageText;
    QUrl pageAddress;
    QStringList tags;
    QHash<int, QString> pendingImages;      // request id -> src
    QHash<QString, QTemporaryFile*> images; // src -> downloaded picture
    bool waitCursor = false;
    QMetaObject::Connection downloads;
};
