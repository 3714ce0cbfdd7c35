#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace parcelo {

// The add-device dialog's lookup: asks one address for its self-description. While it runs
// `busy`; after one that found nothing `failed`, which stays set for the dialog's life.
// When a device answers, `found()` tells the dialog to close and the pairing request
// (with its confirmation) starts; a lookup whose dialog has gone ends without effect.
class AddDeviceLookup : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ isBusy NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ hasFailed NOTIFY stateChanged)
    Q_PROPERTY(int defaultPort READ defaultPort CONSTANT)

public:
    using QObject::QObject;

    bool isBusy() const { return m_busy; }
    bool hasFailed() const { return m_failed; }
    int defaultPort() const;

    // "Submit" or Enter with the field's text as typed; an empty text does nothing.
    Q_INVOKABLE void submit(const QString &text);
    QCoro::Task<> run(QString text);

Q_SIGNALS:
    void stateChanged();
    void found();

private:
    bool m_busy = false;
    bool m_failed = false;
};

} // namespace parcelo
