#pragma once

#include <QString>
#include <QVariant>

// Every single-valued key of Kivano.ini, with the default its readers assume when it is absent.
// Lists and groups (accounts, favourites, recordings) have their names below.
enum class Setting {
    FirstLaunch,
    AutoStartMode,
    AutoStart,
    ShowSubscribe,
    MonitorAutoStart,
    MonitorAlwaysOnTop,
    MonitorOpacity,
    Secours,
    VlcPath,
    Fullscreen,
    OnTop,
    ShowVideo,
    RecordPath,
    NotifyKivano,
    NotifyRepondeur,
    NotifyOrvaBox,
    NotifyMessage,
    NotifyActuality,
    NotifyEmails,
    NotifyLastPosition,
    VersionKivano,
    VersionOrvaBox,
    VersionActuality,
    VersionMessage,
    VersionAnnonce,
    IdentifyLogin,
    IdentifyPassword,
    IdentifyConnexion,
    ProxyEnabled,
    ProxyHost,
    ProxyPort,
    ProxyLogin,
    ProxyPassword,
    InvoicesPath,
    MessagesPath,
    // Addresses of the provider's and the maker's servers (group "Servers").
    ConsoleBase,
    ConsoleLoginUrl,
    MakerBase,
    ChannelServer,
    SpeedTestServer,
    ImapHost,
    ImapPort,
    MailDomain,
    Pop3Host,
    MailboxCreationUrl,
    WebmailBase,
    EmergencyNumber,
    // Longest time one request may take, in seconds (group "Network").
    RequestDeadline,
    DownloadDeadline,
};

struct SettingInfo {
    Setting id;
    QString key;
    QVariant defaultValue;
};

const SettingInfo& settingInfo(Setting setting);
inline QString settingKey(Setting setting) {
    return settingInfo(setting).key;
}
inline QVariant settingDefault(Setting setting) {
    return settingInfo(setting).defaultValue;
}

// Read and write through Options::instance().
QVariant readSetting(Setting setting);
void writeSetting(Setting setting, const QVariant& value);

// Server addresses may be replaced for the current run only (the demo points them at the
// embedded simulator); an override wins over the INI file and is never written to it.
// Set overrides before any worker thread starts: they are read without a lock.
void overrideSettingForThisRun(Setting setting, const QVariant& value);
void clearSettingOverrides();

namespace SettingLists {
inline constexpr char OrvaneAccounts[] = "OrvaneAccounts";
inline constexpr char MailAccounts[] = "MailAccounts";
inline constexpr char FavoritesChannels[] = "/Kivano/FavoritesChannels";
inline constexpr char Recorder[] = "Recorder";
} // namespace SettingLists
