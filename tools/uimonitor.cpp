/*
 * Runs the bandwidth monitor window. Each interval reads the interface counters from the source
 * and turns the difference with the previous reading into rates through the monitor arithmetic. It
 * then updates the two labels, the gauges and a running tool tip. showEvent starts sampling and
 * closeEvent stops it. Sampling continues through one single-shot timer per interval, rearmed from
 * each sample. samplingSerial ties each pending timer to the run that armed it, so stopping leaves
 * pending timers inert.
 */
#include "uimonitor.h"

#include "ui_uimonitor.h"

#include "clock.h"
#include "settings.h"

#include <QCloseEvent>
#include <QShowEvent>

// Null until the first instance() call, and null again once the window is deleted, so the next
// call builds a new window.
QPointer<UIMonitor> UIMonitor::shared;

UIMonitor::UIMonitor(QWidget* parent, Clock* clock,
                     std::unique_ptr<platform::NetCounterSource> counterSource)
    : kvDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::UIMonitor>())
    , clock(clock ? clock : Clock::system())
    , source(counterSource ? std::move(counterSource)
                           : std::make_unique<platform::ProcNetDevSource>()) {
    ui->setupUi(this);
    fixMacWidgets();
    connect(ui->kvClose, qOverload<>(&kvLabel::clicked), this, &QDialog::reject);
    // On Linux the stay-on-top hint alone: bypassing the window manager would also take the
    // window out of its focus and stacking rules.
    if (readSetting(Setting::MonitorAlwaysOnTop).toBool())
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Example: a stored 5 shows at 10 %, and text that is not a number falls back to the default
    // opacity.
    setWindowOpacity(clampedOpacity(readSetting(Setting::MonitorOpacity)) / 100.0);
    // The gauges start empty, since no sample has a rate to show yet.
    for (QLabel* gauge : {ui->lDLJauge, ui->lUPJauge})
        gauge->resize(0, gauge->height());
}

UIMonitor::~UIMonitor() = default;

UIMonitor* UIMonitor::instance(QWidget* parent) {
    if (!shared)
        shared = new UIMonitor(parent);
    return shared;
}

int UIMonitor::clampedOpacity(const QVariant& setting) {
    bool ok = false;
    const int percent = setting.toInt(&ok);
    if (!ok)
        return settingDefault(Setting::MonitorOpacity).toInt();
    return qBound(10, percent, 100);
}

QJsonObject UIMonitor::view() const {
    return {{QStringLiteral("lDLRate"), ui->lDLRate->text()},
            {QStringLiteral("lUPRate"), ui->lUPRate->text()},
            {QStringLiteral("lDLJauge"), ui->lDLJauge->width()},
            {QStringLiteral("lUPJauge"), ui->lUPJauge->width()},
            {QStringLiteral("rxBytes"), qint64(lastDelta.received)},
            {QStringLiteral("txBytes"), qint64(lastDelta.sent)}};
}

bool UIMonitor::start() {
    // Cleared first, so a failed read leaves the monitor stopped.
    running = false;
    const std::optional<QList<platform::InterfaceCounters>> counters = source->read();
    if (!counters) {
        qWarning("Bandwidth monitor: the interface counters cannot be read");
        return false;
    }
    // This reading is the baseline the first sample is measured against; no rate is drawn from it.
    previous = *counters;
    previousMs = startedMs = clock->elapsedMs();
    firstSample = true;
    running = true;
    scheduleSample();
    return true;
}

bool UIMonitor::stop() {
    if (running) {
        running = false;
        // Any timer already armed now sees a different serial and does nothing, even if start()
        // runs again before it fires.
        ++samplingSerial;
    }
    return true;
}

void UIMonitor::scheduleSample() {
    const quint64 serial = samplingSerial;
    clock->singleShot(kSampleIntervalMs, this, [this, serial] {
        // Both tests are needed. A stop clears running, but a stop followed by a restart sets
        // running again while changing the serial.
        if (running && serial == samplingSerial)
            sample();
    });
}

void UIMonitor::sample() {
    const std::optional<QList<platform::InterfaceCounters>> counters = source->read();
    if (!counters) {
        qWarning("Bandwidth monitor: the interface counters can no longer be read");
        stop();
        // Queued, so the window is not closed from inside the timer callback that is sampling.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    const qint64 now = clock->elapsedMs();
    lastDelta = trafficBetween(previous, *counters);
    // Rates use the real time since the previous sample, so a late timer does not inflate them.
    rateDown = tickRate(lastDelta.received, now - previousMs);
    rateUp = tickRate(lastDelta.sent, now - previousMs);
    // The totals grow even for the first interval, whose display updateGraph skips.
    receivedTotal += lastDelta.received;
    sentTotal += lastDelta.sent;
    previous = *counters;
    previousMs = now;
    updateGraph();
    scheduleSample();
}

void UIMonitor::updateGraph() {
    if (!running)
        return;
    // The first interval may be cut short by the window opening: it only starts the counts.
    if (firstSample) {
        firstSample = false;
        return;
    }
    // The peak is raised before the gauges are sized, so the current rate never exceeds it and a
    // gauge never exceeds its full width. A rate equal to the peak fills its gauge.
    peakDown = qMax(peakDown, rateDown);
    peakUp = qMax(peakUp, rateUp);
    ui->lDLRate->setText(formatRate(rateDown));
    ui->lUPRate->setText(formatRate(rateUp));
    ui->lDLJauge->resize(gaugeWidth(rateDown, peakDown), ui->lDLJauge->height());
    ui->lUPJauge->resize(gaugeWidth(rateUp, peakUp), ui->lUPJauge->height());
    updateToolTip();
    emit sampled();
}

void UIMonitor::updateToolTip() {
    // The averages span the whole time since start(), first interval included.
    const qint64 elapsed = clock->elapsedMs() - startedMs;
    setToolTip(QStringLiteral("Depuis l'ouverture :\n"
                              "Moyenne : %1 reçus, %2 envoyés\n"
                              "Pointe : %3 reçus, %4 envoyés\n"
                              "Total : %5 reçus, %6 envoyés")
                   .arg(formatRate(averageRate(receivedTotal, elapsed)),
                        formatRate(averageRate(sentTotal, elapsed)), formatRate(peakDown),
                        formatRate(peakUp), formatByteCount(receivedTotal),
                        formatByteCount(sentTotal)));
}

void UIMonitor::showEvent(QShowEvent* event) {
    kvDialog::showEvent(event);
    // A window shown again while running keeps its counts instead of restarting.
    if (running)
        return;
    // Without counters there is nothing to show: the window goes as soon as it opened.
    if (!start())
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void UIMonitor::closeEvent(QCloseEvent* event) {
    stop();
    kvDialog::closeEvent(event);
}
