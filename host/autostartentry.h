#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace parcelo {

// Launch at login on a Linux desktop: an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/parcelo.desktop) that starts the program hidden.

// One Exec line from a program and its arguments, quoted by the Desktop Entry rules, so
// that no space, quote, backslash, "$", "`" or "%" in a path can change the command:
// arguments with reserved characters are put in double quotes (with ", `, $ and the
// backslash escaped), "%" is doubled (no field codes), and the string value's own escapes are
// applied last (\ → \\, newline → \n, tab → \t, return → \r).
QString desktopEntryExec(const QString &program, const QStringList &arguments);

// The entry's whole text for the executable.
QByteArray autostartEntry(const QString &executable);

// Where the entry lives: the autostart folder of $XDG_CONFIG_HOME (~/.config).
QString autostartEntryPath();

class AutostartEntryFile
{
public:
    AutostartEntryFile(QString path, QString executable);

    // The entry is there and is exactly the one for this executable (not disabled by the
    // desktop's settings, not pointing at another copy of the program).
    bool isEnabled() const;
    // On: written atomically (a crash leaves the old file or the new one). Off: removed.
    // Throws PersistenceError or std::runtime_error naming the file.
    void setEnabled(bool enabled) const;

private:
    QString m_path;
    QString m_executable;
};

} // namespace parcelo
