#pragma once

#include "kvdialog.h"
#include "monitormath.h"
#include "netcounters.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>

#include <memory>

class Clock;

namespace Ui {
class UIMonitor;
}

// A small window with the computer's current download and upload throughput, summed over the
// network interfaces (loopback left out), as two numbers and two gauges, sampled every second
// while it is shown.
class UIMonitor : public kvDialog {
    Q_OBJECT
public:
    // Without a clock the process's real clock is used; without a source, /proc/net/dev.
    explicit UIMonitor(QWidget* parent = nullptr, Clock* clock = nullptr,
                       std::unique_ptr<platform::NetCounterSource> source = {});
    ~UIMonitor() override;

    static UIMonitor* instance(QWidget* parent);

    bool isRunning() const { return running; }
    // The labels and gauge widths as shown, and the bytes of the last interval.
    QJsonObject view() const;

    // 10 to 100: less would leave an invisible window that still takes the mouse.
    static int clampedOpacity(const QVariant& setting);

signals:
    // The display was updated from a sample.
    void sampled();

public slots:
    bool start();
    bool stop();
    void updateGraph();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void scheduleSample();
    void sample();
    void updateToolTip();

    std::unique_ptr<Ui::UIMonitor> ui;
    Clock* clock;
    std::unique_ptr<platform::NetCounterSource> source;
    bool running = false;
    bool firstSample = true;
    quint64 samplingSerial = 0;
    QList<platform::InterfaceCounters> previous;
    qint64 previousMs = 0;
    qint64 startedMs = 0;
    TrafficDelta lastDelta;
    quint64 receivedTotal = 0;
    quint64 sentTotal = 0;
    float peakDown = 0;
    float peakUp = 0;
    float rateDown = 0;
    float rateUp = 0;

    static QPointer<UIMonitor> shared;
};
