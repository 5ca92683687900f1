/*
 * Sets up and tears down the world each page test runs in, and reads back what the program's
 * windows show. The constructor starts a ConsoleSimulator, points this run's server addresses at
 * it, stores the demo identity in the private HOME and creates a session owned by a private
 * QObject. The destructor undoes these steps in reverse order. The free helpers collect and close
 * alert windows, turn a window's widgets into a QJsonObject shaped like a page view so QCOMPARE
 * can match it, and merge several views. UrlCatcher takes over desktop URL opening for its schemes
 * while it lives.
 */
#include "accountfixture.h"

#include "accounts.h"
#include "kvdialog.h"
#include "kvlabel.h"
#include "phttprequest.h"
#include "settings.h"
#include "uialert.h"

#include <QApplication>
#include <QDesktopServices>
#include <QJsonArray>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

AccountFixture::AccountFixture(int connexion, const QString& password)
    : home(std::make_unique<TestHome>())
    , sim(std::make_unique<ConsoleSimulator>()) {
    // If the simulator cannot start, the constructor returns with ready false and sessionOwner
    // null, so isReady() reports the failure and no setting is touched.
    if (!sim->start())
        return;
    // The three server addresses are overrides that clearSettingOverrides removes in the
    // destructor, while the identity below is written into the profile under the private HOME.
    overrideSettingForThisRun(Setting::ConsoleBase, sim->consoleBase().toString());
    overrideSettingForThisRun(Setting::ConsoleLoginUrl, sim->consoleLoginUrl().toString());
    overrideSettingForThisRun(Setting::MakerBase, sim->makerBase().toString());
    writeSetting(Setting::IdentifyLogin, QString::fromLatin1(ConsoleSimulator::demoLogin()));
    writeSetting(Setting::IdentifyPassword, storedPassword(password));
    writeSetting(Setting::IdentifyConnexion, connexion);
    sessionOwner = new QObject;
    // ready holds only when the session handed back for this owner has the owner as its parent, so
    // deleting sessionOwner later also ends that session.
    ready = pHttpRequest::instance(sessionOwner)->parent() == sessionOwner;
}

AccountFixture::~AccountFixture() {
    // Alerts left open by the test are closed here so the next test's takeAlerts does not report
    // them.
    takeAlerts();
    delete sessionOwner; // the session with it, so the next test gets a new one
    // Teardown runs in reverse of setup: the simulator stops, then the address overrides go, then
    // the HOME is removed last.
    sim.reset();
    clearSettingOverrides();
    home.reset();
}

pHttpRequest* AccountFixture::session() const {
    return pHttpRequest::instance(sessionOwner);
}

// Queues a GET for accueil.pl and uses its request id as a marker. Because the session answers in
// order, seeing that id finish means every earlier request has been answered. The spy is polled
// for at most 100 rounds of 100 ms, about 10 s, and false means the marker never came back.
bool AccountFixture::drainRequests() {
    pHttpRequest* client = session();
    QSignalSpy finished(client, &pHttpRequest::customRequestFinished);
    const int marker = client->request(nullptr, nullptr, QUrl(consoleBase() + "accueil.pl"),
                                       QStringLiteral("GET"), ReplyKind::Bytes);
    for (int round = 0; round < 100; ++round) {
        // The spy keeps every emission so far, so it is scanned before each wait. This catches a
        // marker that finished during an earlier wait.
        for (const QList<QVariant>& call : std::as_const(finished)) {
            if (call.at(0).toInt() == marker)
                return true;
        }
        finished.wait(100);
    }
    return false;
}

// Each top-level UIAlert is deleted even when it has no lMessage label, so no alert can be counted
// twice across calls.
QStringList takeAlerts() {
    QStringList messages;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* alert = qobject_cast<UIAlert*>(widget)) {
            if (auto* label = alert->findChild<QLabel*>(QStringLiteral("lMessage")))
                messages.append(label->text());
            delete alert;
        }
    }
    return messages;
}

QStringList waitForAlerts(int timeoutMs) {
    QStringList messages = takeAlerts();
    // The lambda adds each poll's alerts to messages and stops at the first poll that finds any.
    // Alerts that open after that poll stay open for a later takeAlerts.
    const bool any =
        QTest::qWaitFor([&messages] { return !(messages += takeAlerts()).isEmpty(); }, timeoutMs);
    // A timeout leaves the list empty, so the caller needs no flag.
    Q_UNUSED(any); // an empty list says it
    return messages;
}

namespace {

// One array of column texts per top-level item. Child items are not read.
QJsonArray treeRows(const QTreeWidget* tree) {
    QJsonArray rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree->topLevelItem(i);
        QJsonArray row;
        for (int column = 0; column < tree->columnCount(); ++column)
            row.append(item->text(column));
        rows.append(row);
    }
    return rows;
}

// Rows of the activation list: the picture is named when it is the one `like` names.
QJsonArray activationRows(QWidget* window, const QJsonArray& like) {
    // Each entry of vlLayout must be a sub-layout whose first two items are labels. Otherwise the
    // result is a one-string array, so the comparison fails and names the bad row. The picture is
    // empty when there is no pixmap, the expected path when the pixmaps match, and "(autre)"
    // otherwise. The colour counts as red only when red and bold, black only when black and not
    // bold, and "?" in any other case.
    QJsonArray rows;
    auto* list = window->findChild<QLayout*>(QStringLiteral("vlLayout"));
    for (int i = 0; list && i < list->count(); ++i) {
        QLayout* row = list->itemAt(i)->layout();
        auto* picture = qobject_cast<QLabel*>(row ? row->itemAt(0)->widget() : nullptr);
        auto* text = qobject_cast<QLabel*>(row ? row->itemAt(1)->widget() : nullptr);
        if (!picture || !text)
            return {QStringLiteral("row %1 is not a picture and a text").arg(i)};
        const QString expected = like.at(i).toObject().value(QStringLiteral("picture")).toString();
        QString shownPicture = picture->pixmap().isNull() ? QString() : QStringLiteral("(autre)");
        if (!expected.isEmpty() &&
            kvDialog::samePicture(picture->pixmap(), kvDialog::picture(expected)))
            shownPicture = expected;
        const QColor color = text->palette().color(text->foregroundRole());
        const bool red = color == QColor(Qt::red) && text->font().bold();
        const bool black = color == QColor(Qt::black) && !text->font().bold();
        rows.append(QJsonObject{
            {QStringLiteral("picture"), shownPicture},
            {QStringLiteral("text"), text->text()},
            {QStringLiteral("color"),
             red ? QStringLiteral("red") : (black ? QStringLiteral("black") : QStringLiteral("?"))},
        });
    }
    return rows;
}

} // namespace

// Only the keys of `like` are read, so other widgets in the window are ignored. Each name is tried
// as vlLayout, then as a QTreeWidget, then a kvLabel, then a QLabel, and the first match decides
// the shown value. A name matching none of them gives "(absent)".
QJsonObject shownView(QWidget* window, const QJsonObject& like) {
    QJsonObject shown;
    for (auto it = like.constBegin(); it != like.constEnd(); ++it) {
        const QString name = it.key();
        if (name == QLatin1String("vlLayout")) {
            shown.insert(name, activationRows(window, it.value().toArray()));
        } else if (auto* tree = window->findChild<QTreeWidget*>(name)) {
            shown.insert(name, treeRows(tree));
        } else if (auto* button = window->findChild<kvLabel*>(name)) {
            shown.insert(name, button->data().toString());
        } else if (auto* label = window->findChild<QLabel*>(name)) {
            // isVisibleTo(window) judges the label against the window itself, so a label counts as
            // shown even when the window has not been shown.
            shown.insert(name,
                         label->isVisibleTo(window) ? label->text() : QStringLiteral("(caché)"));
        } else {
            shown.insert(name, QStringLiteral("(absent)"));
        }
    }
    return shown;
}

// A later object overwrites an earlier one on the same key, for example {a:1} then {a:2} gives
// {a:2}.
QJsonObject merged(const QList<QJsonObject>& objects) {
    QJsonObject all;
    for (const QJsonObject& object : objects) {
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            all.insert(it.key(), it.value());
    }
    return all;
}

UrlCatcher::UrlCatcher(const QStringList& schemes)
    : handled(schemes) {
    // Registers the slot named "open" as the handler for each scheme, so QDesktopServices::openUrl
    // on those schemes records the address instead of opening it.
    for (const QString& scheme : handled)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

UrlCatcher::~UrlCatcher() {
    // Removes the handlers so that later code gets the default desktop behaviour again.
    for (const QString& scheme : handled)
        QDesktopServices::unsetUrlHandler(scheme);
}
