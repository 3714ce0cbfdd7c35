#include "ui/screens/about/licences.h"

#include <QFile>

namespace parcelo {

const QList<LicensedComponent> &licensedComponents()
{
    // Built on the first call and constant afterwards, so the returned reference and positions
    // within the list stay valid for the rest of the run. The order here is the order QML
    // receives.
    static const QList<LicensedComponent> components {
        {QStringLiteral("Qt 6 (Core, Network, GUI, Widgets, D-Bus)"),
            QStringLiteral("Application framework, networking and windows"),
            QStringLiteral("LGPL-3.0 / GPL-2.0 / GPL-3.0"), QStringLiteral("libqt6core6")},
        {QStringLiteral("Qt 6 QML and Qt Quick"), QStringLiteral("User interface"),
            QStringLiteral("LGPL-3.0 / GPL-2.0 / GPL-3.0"), QStringLiteral("libqt6qml6")},
        {QStringLiteral("Qt 6 SVG"), QStringLiteral("Vector images"),
            QStringLiteral("LGPL-3.0 / GPL-2.0 / GPL-3.0"), QStringLiteral("libqt6svg6")},
        {QStringLiteral("QCoro"), QStringLiteral("Coroutines for Qt"), QStringLiteral("MIT"),
            QStringLiteral("libqcoro6core0")},
        {QStringLiteral("OpenSSL"), QStringLiteral("Encryption, certificates and keys"),
            QStringLiteral("Apache-2.0"), QStringLiteral("libssl3")},
        {QStringLiteral("Avahi"), QStringLiteral("DNS-SD (mDNS) discovery"),
            QStringLiteral("LGPL-2.1"), QStringLiteral("libavahi-client3")},
        {QStringLiteral("Boost"), QStringLiteral("Networking and utilities"),
            QStringLiteral("BSL-1.0"), QStringLiteral("libboost1.81-dev")},
        {QStringLiteral("JSON for Modern C++ (nlohmann/json)"), QStringLiteral("JSON"),
            QStringLiteral("MIT"), QStringLiteral("nlohmann-json3-dev")},
        {QStringLiteral("libuuid (util-linux)"), QStringLiteral("Unique identifiers"),
            QStringLiteral("BSD-3-Clause"), QStringLiteral("libuuid1")},
        {QStringLiteral("Noto fonts"), QStringLiteral("Text in every language"),
            QStringLiteral("OFL-1.1"), QStringLiteral("fonts-noto-core")},
        {QStringLiteral("Noto CJK fonts"), QStringLiteral("Chinese, Japanese and Korean text"),
            QStringLiteral("OFL-1.1"), QStringLiteral("fonts-noto-cjk")},
        {QStringLiteral("Material Icons"), QStringLiteral("Icons"), QStringLiteral("Apache-2.0"),
            QStringLiteral("fonts-material-design-icons-iconfont")},
    };
    return components;
}

QString licenceText(const LicensedComponent &component, const QString &docRoot)
{
    const QString path = docRoot + u'/' + component.package + QStringLiteral("/copyright");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // arg() applies to the literal alone, so a percent sign in the licence name is left as it
        // is. Passing both values in one call fills them in a single pass: a "%2" inside the
        // package name would not be replaced.
        return component.licence
            + QStringLiteral("\n\nThe licence text is installed with the "
                             "package %1 (%2), which is not installed here.")
                  .arg(component.package, path);
    }
    // The one extra byte tells a file that just fits from a longer one without reading the rest:
    // 262144 bytes are returned whole, 262145 or more are cut.
    const QByteArray bytes = file.read(kLicenceTextLimit + 1);
    if (bytes.size() <= kLicenceTextLimit)
        return QString::fromUtf8(bytes);
    // Cut at the last whole line within the limit.
    QByteArray shown = bytes.left(kLicenceTextLimit);
    const qsizetype lastBreak = shown.lastIndexOf('\n');
    // A newline byte never occurs inside a multi-byte UTF-8 character, so a cut here splits none.
    // The break itself is kept: with the last one at 262100, 262101 bytes remain. When there is no
    // break past the first byte, the text keeps its full 262144 bytes.
    if (lastBreak > 0)
        shown.truncate(lastBreak + 1);
    return QString::fromUtf8(shown) + QStringLiteral("\n[…] The whole text: %1\n").arg(path);
}

} // namespace parcelo
