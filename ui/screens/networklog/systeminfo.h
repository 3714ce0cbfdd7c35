#pragma once

#include "core/records/logentry.h"
#include "core/records/settingsstate.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace parcelo {

class TextCatalog;

// Ordered name/value pairs, written in the brace form "{name: value, ...}".
using InfoFields = QList<std::pair<QString, QString>>;

// One display as the system reports it.
struct DisplayFacts
{
    QString id;
    QString name;
    QSize size;
    QPoint visiblePosition;
    QSize visibleSize;
    double scaleFactor = 1.0;
};

// Everything the information tab shows, gathered at one moment.
struct SystemFacts
{
    QString deviceName;
    QStringList localIps;
    int port = 0;
    QString osText;
    QString commandLine;
    // What the system reports about the computer; none while unknown or unreadable.
    std::optional<InfoFields> deviceInfo;
    // The displays; none while unknown or unreadable.
    std::optional<QList<DisplayFacts>> displays;
    // The page's logical size: what "Displays" shows when the display list is missing.
    QSizeF pageSize;
    SettingsState settings;
};

struct InfoRow
{
    QString label;
    QString value;

    bool operator==(const InfoRow &) const = default;
};

// "[14:05:09] " (24-hour time of the entry in brackets and a space).
QString logLinePrefix(const LogEntry &entry);
// The prefix followed by the entry's text.
QString logLineText(const LogEntry &entry);

// "{name: value, ...}"; values are written as they are.
QString braceText(const InfoFields &fields);
// The settings record as "{deviceName: ..., ...}"; a stored password hash shows as
// "••••••" (the record's own text form never writes it).
QString settingsDump(const SettingsState &settings);
// One display in brace form: id, name, size, visiblePosition, visibleSize, scaleFactor.
QString displayText(const DisplayFacts &display);
// The executable, then a space and the arguments joined by spaces when there are any.
QString commandLineText(const QString &executable, const QStringList &arguments);
// The system's name, its version text and the system locale, one per line.
QString osText(const QString &system, const QString &version, const QString &locale);

// The eight rows of the information tab, labels in the catalogue's language.
QList<InfoRow> systemInfoRows(const SystemFacts &facts, const TextCatalog &texts);
// The copied text: each row as its label and its value on the next line, the rows
// separated by one empty line.
QString systemInfoCopyText(const QList<InfoRow> &rows);

} // namespace parcelo
