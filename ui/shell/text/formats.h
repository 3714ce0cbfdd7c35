#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace parcelo {

// The shared text and list rules of the screens, for QML.
class Formats : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString countBadgeText(qint64 count) const;
    // "512 B", "2 KB", "1.5 MB", "5.0 GB".
    Q_INVOKABLE QString size(qint64 bytes) const;
    Q_INVOKABLE bool overwriteTitleIsPlural(const QString &names) const;
    Q_INVOKABLE int adjustedDropIndex(int oldIndex, int slot) const;
};

} // namespace parcelo
