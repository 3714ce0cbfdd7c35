#pragma once

#include <QList>
#include <QString>

namespace parcelo {

// A component this build is made from or ships with, and the Debian package whose
// copyright file holds its licence.
struct LicensedComponent
{
    QString name;
    QString role; // what it does in Parcelo (English, like the licence texts)
    QString licence; // short licence name
    QString package;

    bool operator==(const LicensedComponent &) const = default;
};

// The components of this build: the libraries it links and the fonts it draws with.
const QList<LicensedComponent> &licensedComponents();

// At most this much of a copyright file is shown; the rest is named by its path.
inline constexpr qsizetype kLicenceTextLimit = 256 * 1024;

// The licence text of a component: its package's copyright file under `docRoot`
// ("/usr/share/doc" on the system), cut at kLicenceTextLimit with a note where the whole
// text is; when the file is missing, the licence's name and where the text would be.
QString licenceText(
    const LicensedComponent &component, const QString &docRoot = QStringLiteral("/usr/share/doc"));

} // namespace parcelo
