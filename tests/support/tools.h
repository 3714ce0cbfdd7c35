#pragma once

// Programs the tests run (curl, openssl, unshare, ip, dbus-daemon, avahi-daemon). The
// bootstrap installs every one of them, so a missing one is a broken set-up: the test that
// needs it fails instead of skipping, and a green run means the tests really ran.

#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace parcelo::test {

// The program's path on the search path or in the administrators' folders; empty when
// it is not installed.
inline QString findTool(const QString &name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    return QStandardPaths::findExecutable(
        name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

// Success when every program is installed, else a failure naming the missing ones:
//     ASSERT_TRUE(test::hasTools({"curl", "openssl"}));
inline ::testing::AssertionResult hasTools(const QStringList &names)
{
    QStringList missing;
    for (const QString &name : names) {
        if (findTool(name).isEmpty())
            missing << name;
    }
    if (missing.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << missing.join(QStringLiteral(", ")).toStdString()
                                         << " not installed (scripts/bootstrap installs it)";
}

} // namespace parcelo::test
