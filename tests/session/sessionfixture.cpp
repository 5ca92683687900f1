/*
 * Records what the session hands to its three delivery slots, and builds and tears down an
 * isolated environment for session tests. Each Receiver slot fills a Delivery with what it can
 * observe when it runs: file existence, file content, or every settings key. record() then stamps
 * the session's token id and, when a shared log is attached, adds a "deliver <slot>" line. The
 * fixture points TMPDIR at its own temporary folder, starts the simulator, writes its addresses
 * and the demo identity into the settings, then builds a session. The destructor undoes these
 * steps in reverse order and restores TMPDIR.
 */
#include "sessionfixture.h"

#include "accounts.h"
#include "settings.h"

#include <QDir>
#include <QFile>

void Receiver::readLogin(QSettings* settings, bool error) {
    Delivery delivery;
    delivery.slot = "readLogin";
    delivery.error = error;
    delivery.fileName = settings->fileName();
    // Checked when the slot runs, so a file the session deletes afterwards still counts as having
    // existed.
    delivery.fileExisted = QFile::exists(delivery.fileName);
    const QStringList keys = settings->allKeys();
    for (const QString& key : keys)
        delivery.ini.insert(key, settings->value(key));
    record(delivery);
}

void Receiver::readFile(QString fileName, bool error) {
    Delivery delivery;
    delivery.slot = "readFile";
    delivery.error = error;
    delivery.fileName = fileName;
    QFile file(fileName);
    delivery.fileExisted = file.exists();
    // A missing or unreadable file leaves body empty.
    if (file.open(QIODevice::ReadOnly))
        delivery.body = file.readAll();
    record(delivery);
}

void Receiver::readBytes(QByteArray bytes, bool error) {
    Delivery delivery;
    delivery.slot = "readBytes";
    delivery.error = error;
    delivery.body = bytes;
    record(delivery);
}

void Receiver::record(Delivery delivery) {
    // The token id is read at delivery time, so a test can tell whether the session changed it
    // before or after calling the slot.
    if (pHttpRequest* session = pHttpRequest::instance(nullptr))
        delivery.tokenIdAtCall = session->tokenId();
    if (events)
        *events << QStringLiteral("deliver %1").arg(QString::fromLatin1(delivery.slot));
    deliveries.append(delivery);
}

// hadTmp tells an unset TMPDIR apart from an empty one, so the destructor can restore either
// state.
SessionFixture::SessionFixture()
    : previousTmp(qgetenv("TMPDIR"))
    , hadTmp(qEnvironmentVariableIsSet("TMPDIR")) {
    // Every early return leaves ready false, which isReady() reports.
    if (!tmp.isValid())
        return;
    // TMPDIR is set before the home, the simulator and the session are built, so the session's
    // reply files end up in tmp, where replyFiles() looks for them.
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    home = std::make_unique<TestHome>();
    sim = std::make_unique<ConsoleSimulator>();
    if (!sim->start())
        return;
    writeSetting(Setting::ConsoleBase, sim->consoleBase().toString());
    writeSetting(Setting::ConsoleLoginUrl, sim->consoleLoginUrl().toString());
    writeSetting(Setting::MakerBase, sim->makerBase().toString());
    setIdentity(QString::fromLatin1(ConsoleSimulator::demoLogin()),
                QString::fromLatin1(ConsoleSimulator::demoPassword()));
    // The session is built only after the settings are written, since it reads them when created.
    newSession();
    ready = true;
}

SessionFixture::~SessionFixture() {
    // The session goes first, while the simulator and home it used still exist; TMPDIR is restored
    // last.
    delete current;
    sim.reset();
    home.reset();
    if (hadTmp)
        qputenv("TMPDIR", previousTmp);
    else
        qunsetenv("TMPDIR");
}

pHttpRequest* SessionFixture::newSession() {
    // current is a QPointer, so if the session was destroyed elsewhere it is null and delete does
    // nothing.
    delete current;
    current = pHttpRequest::instance(nullptr);
    // Generous for a loopback peer; tests of stalls set their own.
    current->setTransferTimeout(10000);
    return current;
}

QUrl SessionFixture::consoleUrl(const QString& relative) const {
    // Plain string concatenation with no slash added, so relative must fit the base as written.
    return QUrl(current->consoleBase + relative);
}

QUrl SessionFixture::makerUrl(const QString& relative) const {
    return QUrl(current->makerBase + relative);
}

QStringList SessionFixture::replyFiles() const {
    // QDir::Hidden makes dot-named files count as well.
    return QDir(tmp.path()).entryList({QStringLiteral("Kivano*")}, QDir::Files | QDir::Hidden);
}

void SessionFixture::setIdentity(const QString& login, const QString& password) {
    writeSetting(Setting::IdentifyLogin, login);
    writeSetting(Setting::IdentifyPassword, storedPassword(password));
}

void SessionFixture::setProxy(bool enabled, quint16 port, const QString& login,
                              const QString& password) {
    writeSetting(Setting::ProxyEnabled, enabled);
    // The proxy host is always loopback; only the switch, the port and the credentials vary.
    writeSetting(Setting::ProxyHost, QStringLiteral("127.0.0.1"));
    writeSetting(Setting::ProxyPort, int(port));
    writeSetting(Setting::ProxyLogin, login);
    writeSetting(Setting::ProxyPassword, storedPassword(password));
}
