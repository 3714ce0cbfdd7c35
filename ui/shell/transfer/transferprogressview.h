#pragma once

#include "ui/shell/transfer/remainingtimesmoother.h"
#include "ui/shell/transfer/transferprogressinfo.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace parcelo {

class Clock;
class Texts;

// The texts of one device card's transfer, in the current language: given a card's
// progress (a TransferProgressInfo, an object with its fields, or null when idle), the
// status line, percentage, fraction, time estimate and amount. Recomputed when the
// progress or the language changes (progress arrives at most every 250 ms per file), the
// estimate smoothed across updates so that it does not jump.
class TransferProgressView : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QVariant progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY textsChanged)
    Q_PROPERTY(double fraction READ fraction NOTIFY textsChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY textsChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY textsChanged)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY textsChanged)
    Q_PROPERTY(QString amountText READ amountText NOTIFY textsChanged)

public:
    explicit TransferProgressView(QObject *parent = nullptr);

    QVariant progress() const { return m_progress; }
    void setProgress(const QVariant &progress);

    bool isBusy() const { return m_info.has_value(); }
    double fraction() const { return m_fraction; }
    QString statusText() const { return m_statusText; }
    QString percentText() const { return m_percentText; }
    QString remainingText() const { return m_remainingText; }
    QString amountText() const { return m_amountText; }

    // Tests: the time the estimate is computed at (the system clock otherwise).
    void setClock(Clock *clock) { m_clock = clock; }

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void progressChanged();
    void textsChanged();

private:
    void update(bool progressMoved);

    QVariant m_progress;
    std::optional<TransferProgressInfo> m_info;
    QPointer<Texts> m_texts;
    Clock *m_clock = nullptr;
    RemainingTimeSmoother m_smoother;
    std::optional<qint64> m_shownSeconds;
    double m_fraction = 0;
    QString m_statusText, m_percentText, m_remainingText, m_amountText;
};

} // namespace parcelo
