/*
 * Builds the text of a login entry and uses the file itself as the on/off switch: enabling writes
 * it, disabling deletes it, and the state is read by comparing the file with freshly built text.
 * The Exec line is made in two layers, first quoting each argument and then escaping the joined
 * line. That order matters because the second layer must also double the backslashes the first one
 * added.
 */
#include "host/autostartentry.h"

#include "core/persistence/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <stdexcept>

namespace parcelo {

namespace {

// Characters that make an Exec argument need quotes.
bool needsQuotes(const QString &argument)
{
    // Without quotes an empty argument would vanish between the joining spaces.
    if (argument.isEmpty())
        return true;
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    for (const QChar c : argument) {
        if (reserved.contains(c))
            return true;
    }
    return false;
}

QString quoteArgument(const QString &argument)
{
    QString out;
    if (!needsQuotes(argument)) {
        out = argument;
    } else {
        out += u'"';
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                out += u'\\';
            out += c;
        }
        out += u'"';
    }
    // "%" starts a field code everywhere in the line, quoted or not.
    out.replace(u'%', QStringLiteral("%%"));
    return out;
}

// The escapes of a string value, applied to the whole Exec value.
QString escapeStringValue(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

} // namespace

QString desktopEntryExec(const QString &program, const QStringList &arguments)
{
    // For the program /opt/a b$ quoting gives "/opt/a b\$", and escaping the joined line then
    // gives "/opt/a b\\$".
    QStringList parts {quoteArgument(program)};
    for (const QString &argument : arguments)
        parts.append(quoteArgument(argument));
    return escapeStringValue(parts.join(u' '));
}

QByteArray autostartEntry(const QString &executable)
{
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Parcelo\n"
                                        "Comment=Send and receive files on your network\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(desktopEntryExec(executable, {QStringLiteral("-startup")}));
    return text.toUtf8();
}

QString autostartEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/parcelo.desktop");
}

AutostartEntryFile::AutostartEntryFile(QString path, QString executable)
    : m_path(std::move(path))
    , m_executable(std::move(executable))
{
}

bool AutostartEntryFile::isEnabled() const
{
    QFile file(m_path);
    // A missing or unreadable file reads as disabled rather than as an error.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The comparison is byte for byte, so a change to the text built by autostartEntry makes
    // entries written earlier read as disabled until setEnabled(true) rewrites them.
    return file.readAll() == autostartEntry(m_executable);
}

void AutostartEntryFile::setEnabled(bool enabled) const
{
    if (enabled) {
        ensurePrivateFolder(QFileInfo(m_path).absolutePath());
        writeFileAtomically(m_path, autostartEntry(m_executable));
        return;
    }
    // A file that is already absent counts as success, so switching off twice does not throw.
    QFile file(m_path);
    if (file.exists() && !file.remove())
        throw std::runtime_error(
            "could not remove " + m_path.toStdString() + ": " + file.errorString().toStdString());
}

} // namespace parcelo
