/*
 * Maps each Setting to its INI key and default through a table indexed by the enum's value. Reads
 * consult a per-run override table first and then the Options store, with the table's default
 * filling in for an absent key. Writes go to the store only. Overrides live in a process-wide hash
 * with no lock.
 */
#include "settings.h"

#include "options.h"

#include <QDateTime>
#include <QHash>
#include <QPoint>

#include <array>

namespace {

using S = Setting;

// Server defaults live on the reserved .example domain: a build never talks to a real host
// unless its INI file says so.
const std::array kSettings = {
    SettingInfo{S::FirstLaunch, QStringLiteral("/Kivano/Options/FirstLaunch"), false},
    SettingInfo{S::AutoStartMode, QStringLiteral("/Kivano/Options/AutoStartMode"), 0},
    SettingInfo{S::AutoStart, QStringLiteral("/Kivano/Options/AutoStart"), false},
    SettingInfo{S::ShowSubscribe, QStringLiteral("/Kivano/Options/ShowSubscribe"), false},
    SettingInfo{S::MonitorAutoStart, QStringLiteral("/Kivano/Options/Monitor/AutoStart"), false},
    SettingInfo{S::MonitorAlwaysOnTop, QStringLiteral("/Kivano/Options/Monitor/AlwaysOnTop"),
                false},
    SettingInfo{S::MonitorOpacity, QStringLiteral("/Kivano/Options/Monitor/Opacity"), 100},
    SettingInfo{S::Secours, QStringLiteral("/Kivano/Options/Secours"), false},
    SettingInfo{S::VlcPath, QStringLiteral("/Kivano/Options/VLCpath"), QString()},
    SettingInfo{S::Fullscreen, QStringLiteral("/Kivano/Options/Fullscreen"), false},
    SettingInfo{S::OnTop, QStringLiteral("/Kivano/Options/OnTop"), false},
    SettingInfo{S::ShowVideo, QStringLiteral("/Kivano/Options/ShowVideo"), false},
    SettingInfo{S::RecordPath, QStringLiteral("/Kivano/Options/RecordPath"), QString()},
    SettingInfo{S::NotifyKivano, QStringLiteral("/Kivano/Notifications/Kivano"), false},
    SettingInfo{S::NotifyRepondeur, QStringLiteral("/Kivano/Notifications/Repondeur"), true},
    SettingInfo{S::NotifyOrvaBox, QStringLiteral("/Kivano/Notifications/OrvaBox"), true},
    SettingInfo{S::NotifyMessage, QStringLiteral("/Kivano/Notifications/Message"), true},
    SettingInfo{S::NotifyActuality, QStringLiteral("/Kivano/Notifications/Actuality"), true},
    SettingInfo{S::NotifyEmails, QStringLiteral("/Kivano/Notifications/Emails"), true},
    SettingInfo{S::NotifyLastPosition, QStringLiteral("Kivano/Notifications/LastPosition"),
                QPoint()},
    SettingInfo{S::VersionKivano, QStringLiteral("Version/Kivano"), QString()},
    SettingInfo{S::VersionOrvaBox, QStringLiteral("Version/OrvaBox"), QDateTime()},
    SettingInfo{S::VersionActuality, QStringLiteral("Version/Actuality"), QDateTime()},
    SettingInfo{S::VersionMessage, QStringLiteral("Version/Message"), QDateTime()},
    SettingInfo{S::VersionAnnonce, QStringLiteral("Version/Annonce"), QDateTime()},
    SettingInfo{S::IdentifyLogin, QStringLiteral("/Kivano/Identify/Login"), QString()},
    SettingInfo{S::IdentifyPassword, QStringLiteral("/Kivano/Identify/Password"), QString()},
    SettingInfo{S::IdentifyConnexion, QStringLiteral("/Kivano/Identify/Connexion"), 0},
    SettingInfo{S::ProxyEnabled, QStringLiteral("/Kivano/Proxy/Enabled"), false},
    SettingInfo{S::ProxyHost, QStringLiteral("/Kivano/Proxy/Host"), QString()},
    SettingInfo{S::ProxyPort, QStringLiteral("/Kivano/Proxy/Port"), 3128},
    SettingInfo{S::ProxyLogin, QStringLiteral("/Kivano/Proxy/Login"), QString()},
    SettingInfo{S::ProxyPassword, QStringLiteral("/Kivano/Proxy/Password"), QString()},
    SettingInfo{S::InvoicesPath, QStringLiteral("Invoices/Path"), QString()},
    SettingInfo{S::MessagesPath, QStringLiteral("Telephony/MessagesPath"), QString()},
    SettingInfo{S::ConsoleBase, QStringLiteral("Servers/ConsoleBase"),
                QStringLiteral("http://console.orvane.example/")},
    SettingInfo{S::ConsoleLoginUrl, QStringLiteral("Servers/ConsoleLogin"),
                QStringLiteral("http://abonnement.orvane.example/login/login.pl")},
    SettingInfo{S::MakerBase, QStringLiteral("Servers/MakerBase"),
                QStringLiteral("http://kivano.dovrel.example/")},
    SettingInfo{S::ChannelServer, QStringLiteral("Servers/ChannelServer"),
                QStringLiteral("http://tv.dovrel.example/")},
    SettingInfo{S::SpeedTestServer, QStringLiteral("Servers/SpeedTestServer"),
                QStringLiteral("http://speedtest.dovrel.example/")},
    SettingInfo{S::ImapHost, QStringLiteral("Servers/ImapHost"),
                QStringLiteral("imap.orvane.example")},
    SettingInfo{S::ImapPort, QStringLiteral("Servers/ImapPort"), 143},
    SettingInfo{S::MailDomain, QStringLiteral("Servers/MailDomain"),
                QStringLiteral("orvane.example")},
    SettingInfo{S::Pop3Host, QStringLiteral("Servers/Pop3Host"),
                QStringLiteral("pop.orvane.example")},
    SettingInfo{S::MailboxCreationUrl, QStringLiteral("Servers/MailboxCreation"),
                QStringLiteral("http://console.orvane.example/accesgratuit/acces/newaccount.pl")},
    SettingInfo{S::WebmailBase, QStringLiteral("Servers/WebmailBase"),
                QStringLiteral("http://webmail.orvane.example/")},
    SettingInfo{S::EmergencyNumber, QStringLiteral("Servers/EmergencyNumber"),
                QStringLiteral("0860922000")},
    SettingInfo{S::RequestDeadline, QStringLiteral("Network/RequestDeadline"), 120},
    SettingInfo{S::DownloadDeadline, QStringLiteral("Network/DownloadDeadline"), 3600},
};

// A function-local static is built on the first call, so overrides can be set before or after any
// other static is initialised. Every caller on every thread shares this one hash.
QHash<Setting, QVariant>& overrides() {
    static QHash<Setting, QVariant> values;
    return values;
}

} // namespace

// The assertion checks both that the index is in range and that the row found carries the same id,
// so a misordered table is caught in debug builds. When Q_ASSERT is compiled out, nothing checks
// either condition.
const SettingInfo& settingInfo(Setting setting) {
    const auto index = static_cast<std::size_t>(setting);
    Q_ASSERT(index < kSettings.size() && kSettings[index].id == setting);
    return kSettings[index];
}

// An override hides the stored value completely. A value written with writeSetting during the same
// run stays invisible to readers until clearSettingOverrides removes the override. Without an
// override, Options supplies the stored value, or the table default when the key is absent.
QVariant readSetting(Setting setting) {
    const auto found = overrides().constFind(setting);
    if (found != overrides().constEnd())
        return *found;
    const SettingInfo& info = settingInfo(setting);
    return Options::instance()->value(info.key, info.defaultValue);
}

// Goes straight to the store and leaves any override in place.
void writeSetting(Setting setting, const QVariant& value) {
    Options::instance()->setValue(settingKey(setting), value);
}

// insert replaces an earlier override for the same setting, so the last call wins.
void overrideSettingForThisRun(Setting setting, const QVariant& value) {
    overrides().insert(setting, value);
}

// Afterwards every read falls back to the store and the table defaults.
void clearSettingOverrides() {
    overrides().clear();
}
