#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class ConsoleSimulator;

// The maker's notice file, advertisement page and pictures, and the voicemail page the poller
// reads, as the simulator serves them.
namespace sim::notify {

inline constexpr char kNoticePath[] = "notif/index.php";
inline constexpr char kAdvertisementPath[] = "promova/index.html";
inline constexpr char kVoicemailPath[] = "admin/tel/notification_tel.pl";

// Builds a notice file group by group. Values are written as given: a message may hold ", ",
// ";" and quotes, as the maker's file does.
class NoticeFileBuilder {
public:
    NoticeFileBuilder& program(const QString& version, const QString& url, const QString& message);
    NoticeFileBuilder& dated(const char* group, qint64 validityDays, const QDateTime& date,
                             const QString& message);
    NoticeFileBuilder& advertisement(qint64 validityDays, const QDateTime& date,
                                     const QString& page, const QString& size);
    NoticeFileBuilder& raw(const QByteArray& text);
    QByteArray bytes() const { return text; }

private:
    QByteArray text;
};

// A message with the characters a generic INI reader mangles.
QString awkwardMessage();

// An advertisement page: a picture used twice, an upper-case <IMG, a missing picture (404) and
// one served slowly (the caller sets the Slow fault on it).
QByteArray advertisementPage();
// The pictures the page names, relative to the maker's base: {path, bytes}.
QList<QPair<QByteArray, QByteArray>> advertisementPictures();
inline constexpr char kSlowPicturePath[] = "promova/images/lent.gif";

// The voicemail page with `count` new messages (0: "Pas de nouveau message"), and one whose
// table is missing.
QByteArray voicemailPage(int count);
QByteArray voicemailPageWithoutTable();

// An empty notice file, the advertisement page and its pictures.
void registerPages(ConsoleSimulator& simulator);

} // namespace sim::notify
