/*
 * Shows and edits the console's router and Wi-Fi settings in a window of stacked pages, chosen
 * from a menu of toggle buttons. Each form is fetched through the console session, parsed into
 * RouterSettings or WifiSettings, and copied into the widgets. Saving reads the widgets back,
 * checks them and sends a submission. The console's answer either reopens the pages for correction
 * or starts a fresh read of the form. A page's widgets stay disabled from the moment a request is
 * sent until its form has been read again. A failed check marks the offending field, and
 * markedField remembers it until the next save.
 */
#include "uiwifirooter.h"

#include "ui_uiwifirooter.h"

#include "pagewindow.h"
#include "rooterrows.h"
#include "routerchecks.h"
#include "routerpage.h"
#include "routerquery.h"
#include "routerviews.h"
#include "uiwifishare.h"
#include "wifikey.h"
#include "wifiqr.h"

#include <QScrollArea>
#include <QTextDocument>

namespace {

// Red border put on the field that a failed check points at. clearMark removes it by emptying that
// field's whole style sheet.
const QString kMarkStyle = QStringLiteral("border: 2px solid #d32f2f;");

} // namespace

UIWifiRooter::UIWifiRooter(QWidget* parent)
    : ConsoleWindow(parent)
    , ui(std::make_unique<Ui::UIWifiRooter>()) {
    setupForm(*ui);
    // Each table gets its kind before anything is shown; setKind builds its captions and ten empty
    // rows.
    ui->rwPorts->setKind(PortTable);
    ui->rwPlages->setKind(RangeTable);
    ui->rwDHCP->setKind(LeaseTable);
    const QStringList channels = channelEntries();
    // Channels are numbered from 1, so entry 0 holds channel 1. Index and channel differ by one,
    // as wifiSettings and showWifi both assume.
    for (int i = 0; i < channels.size(); ++i)
        ui->cbCanal->setItemData(i, i + 1);
    ui->leNomReseau->setMaxLength(kNetworkNameLength);
    ui->leClef->setMaxLength(kKeyLength);
    ui->lWepWarning->hide();

    // Menu buttons are recognised by kvMenu in their object name. kvMenu_clicked compares each
    // button's data with the index it receives, so a menu button's data is the index of its page
    // in swPages.
    for (kvLabel* button : findChildren<kvLabel*>()) {
        if (button->objectName().contains(QLatin1String("kvMenu")))
            connect(button, qOverload<int>(&kvLabel::clicked), this, &UIWifiRooter::kvMenu_clicked);
    }
    // Every field and table that repeats the leIpOrvabox3 value follows it as it is typed.
    connect(ui->leIpOrvabox3, &QLineEdit::textChanged, this, &UIWifiRooter::setIp3);
    for (kvLabel* save :
         {ui->kvSaveRooter1, ui->kvSaveRooter2, ui->kvSaveRooter3, ui->kvSaveRooter4})
        connect(save, qOverload<>(&kvLabel::clicked), this, &UIWifiRooter::kvSaveRooter);
    for (kvLabel* save : {ui->kvSaveWifi1, ui->kvSaveWifi2})
        connect(save, qOverload<>(&kvLabel::clicked), this, &UIWifiRooter::kvSaveWifi);
    // Choosing the automatic channel disables the channel list; showWifi also sets the same state
    // from the read form.
    connect(ui->cbAutomaticCanal, qOverload<bool>(&kvLabel::toggled), ui->cbCanal,
            &QWidget::setDisabled);
    // WEP is broken: say so whenever it is chosen.
    connect(ui->rbWep, &QRadioButton::toggled, ui->lWepWarning, &QWidget::setVisible);

    // Nothing is editable until the console's forms have been read, so an unread, empty form
    // cannot be saved over the console's settings.
    for (QWidget* page : routerPages() + wifiPages())
        page->setEnabled(false);
    // Starts on the first page, with the menu in step.
    kvMenu_clicked(0);
}

UIWifiRooter::~UIWifiRooter() = default;

UIWifiRooter* UIWifiRooter::instance(QWidget* parent) {
    return sharedInstance<UIWifiRooter>(parent);
}

QList<QWidget*> UIWifiRooter::routerPages() const {
    return {ui->pConfigRooter, ui->pPortsRedirect, ui->pPortsPlage, ui->pBaudsDHCP};
}

QList<QWidget*> UIWifiRooter::wifiPages() const {
    return {ui->pConfigWifi, ui->pWifiSecurity};
}

void UIWifiRooter::readLogin(QSettings*, bool error) {
    loginFinished(error);
}

void UIWifiRooter::loginSucceeded() {
    // An empty, error-free answer is handled as an accepted one, so these calls fetch both forms
    // through the usual answer path. The pages stay disabled until the reads arrive.
    requestRooter({}, false);
    requestWifi({}, false);
    kvMenu_clicked(0);
}

void UIWifiRooter::kvMenu_clicked(int index) {
    // The button whose data equals index is toggled on and the others off.
    for (kvLabel* button : findChildren<kvLabel*>()) {
        if (button->objectName().contains(QLatin1String("kvMenu")))
            button->setToggled(button->data().toInt() == index);
    }
    // A toggle button flips itself right after sending its click: undo that in advance.
    auto* clicked = qobject_cast<kvLabel*>(sender());
    if (clicked && clicked->objectName().contains(QLatin1String("kvMenu")))
        clicked->setToggled(false);
    ui->swPages->setCurrentIndex(index);
}

void UIWifiRooter::setIp3(const QString& value) {
    for (QLineEdit* octet : {ui->leDebutDHCP3, ui->leIpDmz3, ui->leFinDHCP3, ui->leIpRidevozarada3})
        octet->setText(value);
    for (UIRooterWidget* table : {ui->rwPorts, ui->rwPlages, ui->rwDHCP})
        table->setIp3(value);
}

// --- router form ---

void UIWifiRooter::readRooter(const QByteArray& page, bool error) {
    // A transport error and a page that readRouterPage cannot parse both end here as an empty
    // optional.
    const std::optional<RouterSettings> settings = error ? std::nullopt : readRouterPage(page);
    if (!settings) {
        // A page without the form (expired session, login or error page) is no empty form:
        // saving it would wipe the router's settings.
        alertUser(QStringLiteral(
            "Une erreur est survenue lors de la recuperation de la configuration Rooter"));
        return;
    }
    // The pages are enabled only after every widget holds its read value.
    showRouter(*settings);
    for (QWidget* page : routerPages())
        page->setEnabled(true);
}

void UIWifiRooter::showRouter(const RouterSettings& s) {
    ui->cbActivation->setToggled(s.routerActive);
    ui->leIpOrvabox3->setText(s.lanPrefix);
    setIp3(s.lanPrefix); // also when the prefix did not change, for rows added since
    ui->leIpOrvabox4->setText(s.lanIp);
    ui->cbDHCPActivation->setToggled(s.dhcpActive);
    ui->leDebutDHCP4->setText(s.dhcpStart);
    ui->leFinDHCP4->setText(s.dhcpEnd);
    ui->leIpDmz4->setText(s.dmzHost);
    ui->leIpRidevozarada4->setText(s.playerHost);
    ui->cbReponsePing->setToggled(s.answerPing);
    ui->cbWOL->setToggled(s.proxyWol);
    ui->rwPorts->setRows(s.ports);
    ui->rwPlages->setRows(s.ranges);
    ui->rwDHCP->setRows(s.leases);
}

RouterSettings UIWifiRooter::routerSettings() const {
    RouterSettings s;
    s.routerActive = ui->cbActivation->toggled();
    s.lanPrefix = ui->leIpOrvabox3->text();
    s.lanIp = ui->leIpOrvabox4->text();
    s.dhcpActive = ui->cbDHCPActivation->toggled();
    s.dhcpStart = ui->leDebutDHCP4->text();
    s.dhcpEnd = ui->leFinDHCP4->text();
    s.dmzHost = ui->leIpDmz4->text();
    s.playerHost = ui->leIpRidevozarada4->text();
    s.answerPing = ui->cbReponsePing->toggled();
    s.proxyWol = ui->cbWOL->toggled();
    // The tables give every row they hold, empty ones included.
    s.ports = ui->rwPorts->rowFields();
    s.ranges = ui->rwPlages->rowFields();
    s.leases = ui->rwDHCP->rowFields();
    return s;
}

void UIWifiRooter::kvSaveRooter() {
    // Any mark from the previous attempt is removed first, so only the field of the current
    // problem is marked.
    clearMark();
    const RouterSettings settings = routerSettings();
    // Nothing is sent while the check finds a problem; pointAt shows it and the pages stay enabled
    // for correction.
    if (const std::optional<FormProblem> problem = checkRouterSettings(settings)) {
        pointAt(*problem);
        return;
    }
    // The slot is named as a string here, so it has to stay the name of requestRooter.
    requestUrl(routerSubmission(settings).url(session()->consoleBase), "requestRooter");
    // The pages are locked while the submission travels, so the entries cannot change between
    // sending and the answer.
    for (QWidget* page : routerPages())
        page->setEnabled(false);
}

void UIWifiRooter::requestRooter(const QByteArray& reply, bool error) {
    submissionAnswered(routerPages(),
                       QStringLiteral("Une erreur est survenue lors de la modification (Rooter)"),
                       kRouterFormPath, "readRooter", reply, error);
}

// --- Wi-Fi form ---

void UIWifiRooter::readWifi(const QByteArray& page, bool error) {
    const std::optional<WifiSettings> settings = error ? std::nullopt : readWifiPage(page);
    if (!settings) {
        alertUser(QStringLiteral(
            "Une erreur est survenue lors de la recuperation de la configuration Wifi"));
        return;
    }
    showWifi(*settings);
    for (QWidget* page : wifiPages())
        page->setEnabled(true);
}

void UIWifiRooter::showWifi(const WifiSettings& s) {
    ui->cbActivationService->setToggled(s.active);
    ui->leNomReseau->setText(s.ssid);
    ui->cbAutomaticCanal->setToggled(s.channelAuto);
    ui->cbHiddenNetwork->setToggled(s.hidden);
    switch (s.keyType) {
    case WifiKeyType::Wep:
        ui->rbWep->setChecked(true);
        break;
    case WifiKeyType::WpaTkip:
        ui->rbWpaTkip->setChecked(true);
        break;
    case WifiKeyType::WpaAesCcmp:
        ui->rbWpaAesCcmp->setChecked(true);
        break;
    case WifiKeyType::WpaTkipAes:
        ui->rbWpaTkipAes->setChecked(true);
        break;
    case WifiKeyType::None:
        break; // an unknown or unchecked type changes nothing
    }
    ui->leClef->setText(s.key);
    // A read channel n selects entry n - 1; for example, channel 6 selects index 5. Without a
    // channel in the form, the list keeps its current choice.
    if (s.channel)
        ui->cbCanal->setCurrentIndex(*s.channel - 1);
    // Set directly as well, so the list follows the read value whatever the toggle's signal does.
    ui->cbCanal->setDisabled(s.channelAuto);
}

WifiKeyType UIWifiRooter::checkedKeyType() const {
    // The first checked button wins. With none checked the type is None, which leaves generation
    // idle and which the key check reports.
    if (ui->rbWep->isChecked())
        return WifiKeyType::Wep;
    if (ui->rbWpaTkip->isChecked())
        return WifiKeyType::WpaTkip;
    if (ui->rbWpaAesCcmp->isChecked())
        return WifiKeyType::WpaAesCcmp;
    if (ui->rbWpaTkipAes->isChecked())
        return WifiKeyType::WpaTkipAes;
    return WifiKeyType::None;
}

WifiSettings UIWifiRooter::wifiSettings() const {
    WifiSettings s;
    s.active = ui->cbActivationService->toggled();
    s.ssid = ui->leNomReseau->text();
    // The channel is sent as a number even when automatic is chosen; index 0 gives channel 1.
    s.channel = ui->cbCanal->currentIndex() + 1;
    s.channelAuto = ui->cbAutomaticCanal->toggled();
    s.hidden = ui->cbHiddenNetwork->toggled();
    s.keyType = checkedKeyType();
    s.key = ui->leClef->text();
    return s;
}

void UIWifiRooter::kvSaveWifi() {
    clearMark();
    const WifiSettings settings = wifiSettings();
    if (const std::optional<FormProblem> problem = checkWifiSettings(settings)) {
        pointAt(*problem);
        return;
    }
    // As for the router form, the string must stay the name of requestWifi.
    requestUrl(wifiSubmission(settings).url(session()->consoleBase), "requestWifi");
    for (QWidget* page : wifiPages())
        page->setEnabled(false);
}

void UIWifiRooter::requestWifi(const QByteArray& reply, bool error) {
    submissionAnswered(wifiPages(),
                       QStringLiteral("Une erreur est survenue lors de la modification (Wifi)"),
                       kWifiFormPath, "readWifi", reply, error);
}

// A refused submission leaves the entries for correction; an accepted one (or the empty call
// made once logged in) reads the form again.
void UIWifiRooter::submissionAnswered(const QList<QWidget*>& pages, const QString& failure,
                                      const QString& formPath, const char* readSlot,
                                      const QByteArray& reply, bool error) {
    // An answer counts as refused on a transport error, or when readSubmissionAnswer does not
    // report it accepted.
    const bool refused = error || !readSubmissionAnswer(reply).accepted;
    if (refused)
        tellRefusal(failure, reply, error);
    else
        requestPage(formPath, readSlot);
    // On a refusal the pages are enabled for correction. On acceptance they stay disabled until
    // the new read enables them, so nothing is edited against a stale form.
    for (QWidget* page : pages)
        page->setEnabled(refused);
}

void UIWifiRooter::on_kvGenerateKey_clicked() {
    // With no type chosen there is no alphabet to draw from, so the key is left as it is.
    const WifiKeyType type = checkedKeyType();
    if (type != WifiKeyType::None)
        ui->leClef->setText(generateWifiKey(type));
}

void UIWifiRooter::on_kvShareWifi_clicked() {
    // Shares what is typed now, whether saved or not.
    const WifiSettings s = wifiSettings();
    UIWifiShare::showNetwork(this, s.ssid, wifiNetworkString(s.ssid, s.key, s.keyType, s.hidden));
}

// --- telling the user ---

void UIWifiRooter::tellRefusal(const QString& message, const QByteArray& reply, bool error) {
    QString text = message;
    // A transport error has no reply to explain. Otherwise the console's explanation, if it gives
    // one, goes on a second line after the message.
    const QString explanation = error ? QString() : readSubmissionAnswer(reply).explanation;
    if (!explanation.isEmpty())
        text += QStringLiteral("\nErreur Orvane: ") + explanation;
    // The console's words are shown as they read, never as markup.
    alertUser(Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
}

void UIWifiRooter::pointAt(const FormProblem& problem) {
    QWidget* field = nullptr;
    // problem.widget is an object name; a table's name leads on to one of its rows. QList::value
    // gives a null row for an index out of range, and then only the message is shown.
    if (auto* table = findChild<UIRooterWidget*>(problem.widget)) {
        if (AbstractRooterWidget* row = table->rows().value(problem.row))
            field = row->fieldWidget(problem.field);
    } else {
        field = findChild<QWidget*>(problem.widget);
    }
    if (field) {
        // Switches to the page that holds the field. sender() here is the save button, whose name
        // has no kvMenu, so kvMenu_clicked leaves its toggle alone.
        for (int index = 0; index < ui->swPages->count(); ++index) {
            if (ui->swPages->widget(index)->isAncestorOf(field))
                kvMenu_clicked(index);
        }
        // Only the innermost scroll area is asked to bring the field into view.
        for (QWidget* parent = field->parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(parent)) {
                area->ensureWidgetVisible(field);
                break;
            }
        }
        field->setStyleSheet(kMarkStyle);
        field->setFocus();
        // Held by a QPointer, so a field deleted before the next save reads as null in clearMark.
        markedField = field;
    }
    // The message is shown even when no field was found.
    alertUser(Qt::convertFromPlainText(problem.message, Qt::WhiteSpaceNormal));
}

void UIWifiRooter::clearMark() {
    if (markedField)
        markedField->setStyleSheet(QString());
    markedField = nullptr;
}
