#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The advertisement page (its address comes from the notice file): the picture tags it holds,
// the pictures to download, and the page rewritten to show the downloaded copies.
struct AdvertisementPage {
    QString html;          // the page as text (UTF-8, up to its first zero byte)
    QStringList imageTags; // each "<img" … ">" found, simplified
    QStringList pictures;  // the distinct src values, in download order
};

// At most this many pictures are downloaded.
inline constexpr int kMaxAdvertisementPictures = 50;

// "<img" is found in any case, the closing ">" exactly; a tag without src downloads nothing,
// and an unclosed "<img" ends the search.
AdvertisementPage readAdvertisementPage(const QByteArray& page);

// {"imageTags": [...], "pictures": [...]}
QJsonObject advertisementView(const AdvertisementPage& page);

// The src value of a tag, and where it lies in the tag (-1 when there is none).
struct TagAttribute {
    QString value;
    qsizetype position = -1;
    qsizetype length = 0;
};
TagAttribute srcAttribute(QStringView tag);

// `html` with the src of each <img> tag whose value is a key of `files` pointing at that file;
// nothing else changes (links and text naming the same address stay as they are).
QString withLocalPictures(const QString& html, const QHash<QString, QString>& files);

// The file suffix for a picture, from a list of image types (never taken as written in src).
QString pictureSuffix(const QString& src);
