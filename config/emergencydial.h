#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace platform {
class DialupSystem;
}

// The blocking steps of the emergency dial-up access. They may wait for a modem for up to
// the dial timeout: run them off the GUI thread (EmergencyAccess does).
class EmergencyDialer {
public:
    enum Result { NoDevice = -1, DialFailed = 0, Dialled = 1 };

    // `number` is the provider's emergency access number, written into a new peer.
    EmergencyDialer(std::shared_ptr<platform::DialupSystem> system, const QString& number,
                    int dialTimeoutMs);

    // The first modem device, or a null text when there is none.
    QString findDialupDevice() const;
    // Makes sure the peer exists, then dials it and waits for the link or its failure.
    bool dialEmergency(const QString& userName, const QString& password,
                       const QString& device) const;
    // NoDevice, Dialled or DialFailed.
    int connectEmergency(const QString& userName, const QString& password) const;

    // Writes the peer and its chat script unless a peer of that name is there already (one
    // of ours that took the password on the command line is written again).
    void ensurePeer(const QString& device) const;

    // The user name and password as pppd (or pon, which hands them on) takes them: the
    // password is read from the descriptor that stands for platform::SecretDescriptor.
    static QStringList credentialArguments(const QString& userName);

private:
    std::shared_ptr<platform::DialupSystem> system;
    QString number;
    int timeoutMs;
};
