/*
 * Fills the mail checker's snapshot from the settings store on the GUI thread alone. It reads the
 * enabled flag, the IMAP host and port, and the mail account list.
 */
#include "settingssnapshot.h"

#include "accounts.h"
#include "settings.h"

#include <QCoreApplication>
#include <QThread>

// With no application object this gives false, so calls made before one exists count as off the
// GUI thread.
bool onGuiThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

MailCheckSettings readMailCheckSettings() {
    if (!onGuiThread()) {
        qWarning("Mail check settings asked for off the GUI thread: nothing read");
        return {};
    }
    MailCheckSettings settings;
    settings.enabled = readSetting(Setting::NotifyEmails).toBool();
    settings.imapHost = readSetting(Setting::ImapHost).toString();
    settings.imapPort = readSetting(Setting::ImapPort).toInt();
    settings.accounts = mailAccounts();
    return settings;
}
