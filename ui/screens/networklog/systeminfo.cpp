/*
 * Turns facts that have already been gathered into the plain text of log lines and of the
 * information tab. The functions keep no state and work from their arguments alone. The pieces
 * meet in systemInfoRows, which sends displays through displayText, device facts through braceText
 * and the settings through settingsDump, and pairs each result with a catalogue label.
 * systemInfoCopyText takes those finished rows, so copied text has the same labels and values as
 * the rows it is given.
 */
#include "ui/screens/networklog/systeminfo.h"

#include "i18n/textcatalog.h"

#include <QLocale>

namespace parcelo {

namespace {

const QString kNone = QStringLiteral("-");

QString sizeText(QSize size)
{
    return braceText({{QStringLiteral("width"), QString::number(size.width())},
        {QStringLiteral("height"), QString::number(size.height())}});
}

QString pageSizeText(QSizeF size)
{
    return braceText({{QStringLiteral("width"), QString::number(size.width())},
        {QStringLiteral("height"), QString::number(size.height())}});
}

} // namespace

QString logLinePrefix(const LogEntry &entry)
{
    return u'[' + entry.timestamp.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("] ");
}

QString logLineText(const LogEntry &entry)
{
    return logLinePrefix(entry) + entry.log;
}

// Nothing is escaped, so a value may be brace text itself; displayText nests its sizes and
// position that way. No fields give "{}".
QString braceText(const InfoFields &fields)
{
    QString text = QStringLiteral("{");
    bool first = true;
    for (const auto &[name, value] : fields) {
        if (!first)
            text += QStringLiteral(", ");
        first = false;
        text += name + QStringLiteral(": ") + value;
    }
    return text + u'}';
}

QString settingsDump(const SettingsState &settings)
{
    // The record's text form hides the hash already; only its name and parentheses change.
    // Only the outer ones: a device name may hold parentheses of its own.
    QString text = toString(settings);
    const QString head = QStringLiteral("SettingsState(");
    // The cut drops the name and the closing parenthesis: "SettingsState(a: 1)" has 19 characters
    // and the head 14, so mid(14, 4) keeps "a: 1". Text of another shape stays as it is.
    if (text.startsWith(head) && text.endsWith(u')'))
        text = u'{' + text.mid(head.size(), text.size() - head.size() - 1) + u'}';
    // The record writes its own mark for a stored hash; the page shows the dots the
    // Settings page shows. Only the field itself: the fields after it are never texts,
    // so its last occurrence is the field (a device name cannot fake it).
    const QString hidden = QStringLiteral(", passwordHash: <hidden>,");
    const qsizetype at = text.lastIndexOf(hidden);
    // Without a stored hash, or when the mark is not found (at is -1), the text stays unchanged.
    if (settings.passwordHash && at >= 0)
        text.replace(at, hidden.size(), QStringLiteral(", passwordHash: ••••••,"));
    return text;
}

QString displayText(const DisplayFacts &display)
{
    return braceText({
        {QStringLiteral("id"), display.id},
        {QStringLiteral("name"), display.name},
        {QStringLiteral("size"), sizeText(display.size)},
        {QStringLiteral("visiblePosition"),
            braceText({{QStringLiteral("dx"), QString::number(display.visiblePosition.x())},
                {QStringLiteral("dy"), QString::number(display.visiblePosition.y())}})},
        {QStringLiteral("visibleSize"), sizeText(display.visibleSize)},
        {QStringLiteral("scaleFactor"), QString::number(display.scaleFactor)},
    });
}

QString commandLineText(const QString &executable, const QStringList &arguments)
{
    return arguments.isEmpty() ? executable : executable + u' ' + arguments.join(u' ');
}

QString osText(const QString &system, const QString &version, const QString &locale)
{
    return system + u'\n' + version + u'\n' + locale;
}

QList<InfoRow> systemInfoRows(const SystemFacts &facts, const TextCatalog &texts)
{
    QString displays;
    // A missing list and an empty one are treated alike: a page of 800 by 600 then gives "{width:
    // 800, height: 600}".
    if (facts.displays && !facts.displays->isEmpty()) {
        QStringList lines;
        for (const DisplayFacts &display : *facts.displays)
            lines << displayText(display);
        displays = lines.join(u'\n');
    } else {
        displays = pageSizeText(facts.pageSize);
    }
    // The order here is the order of the rows and of the copied text. Missing addresses or device
    // facts show as "-", so their rows keep their place.
    return {
        {texts.settings().deviceName(), facts.deviceName},
        {texts.networkLog().ip(), facts.localIps.isEmpty() ? kNone : facts.localIps.join(u'\n')},
        {texts.network().port(), QString::number(facts.port)},
        {texts.networkLog().os(), facts.osText},
        {texts.networkLog().commandLine(), facts.commandLine},
        {texts.networkLog().systemInfo(), facts.deviceInfo ? braceText(*facts.deviceInfo) : kNone},
        {texts.networkLog().displays(), displays},
        {texts.settings().title(), settingsDump(facts.settings)},
    };
}

QString systemInfoCopyText(const QList<InfoRow> &rows)
{
    QStringList blocks;
    for (const InfoRow &row : rows)
        blocks << row.label + u'\n' + row.value;
    // Joining leaves no blank line at the end: two rows give "A\n1\n\nB\n2".
    return blocks.join(QStringLiteral("\n\n"));
}

} // namespace parcelo
