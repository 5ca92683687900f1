#pragma once

#include "consolesimulator.h"
#include "phttprequest.h"
#include "testhome.h"

#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantHash>

#include <memory>

// A window stand-in: the three delivery forms of the session, each recorded.
class Receiver : public QObject {
    Q_OBJECT
public:
    struct Delivery {
        QByteArray slot;
        bool error = false;
        QByteArray body;  // kind 1: the file's content; kind 2: the bytes
        QString fileName; // kind 0 and 1
        bool fileExisted = false;
        QVariantHash ini;      // kind 0: every key with its value
        QString tokenIdAtCall; // the session's id token when the slot ran
    };

    QList<Delivery> deliveries;
    QStringList* events = nullptr; // shared log, when a test wants the order of things

public slots:
    void readLogin(QSettings* settings, bool error);
    void readFile(QString fileName, bool error);
    void readBytes(QByteArray bytes, bool error);

private:
    void record(Delivery delivery);
};

// Private HOME, a running simulator, server addresses and the demo identity in the settings,
// TMPDIR on a private folder (so that reply files can be counted), and a fresh session.
class SessionFixture {
public:
    SessionFixture();
    ~SessionFixture();
    SessionFixture(const SessionFixture&) = delete;
    SessionFixture& operator=(const SessionFixture&) = delete;

    bool isReady() const { return ready; }
    ConsoleSimulator& simulator() { return *sim; }
    pHttpRequest* session() const { return current; }
    // Rebuilds the session so that it reads the settings again.
    pHttpRequest* newSession();

    QUrl consoleUrl(const QString& relative) const;
    QUrl makerUrl(const QString& relative) const;
    QUrl loginUrl() const { return sim->consoleLoginUrl(); }

    // Reply files of the session still on disk.
    QStringList replyFiles() const;

    static void setIdentity(const QString& login, const QString& password);
    static void setProxy(bool enabled, quint16 port, const QString& login = QString(),
                         const QString& password = QString());

private:
    QTemporaryDir tmp;
    QByteArray previousTmp;
    bool hadTmp = false;
    std::unique_ptr<TestHome> home;
    std::unique_ptr<ConsoleSimulator> sim;
    QPointer<pHttpRequest> current;
    bool ready = false;
};
