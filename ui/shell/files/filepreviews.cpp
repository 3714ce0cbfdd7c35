/*
 * Answers the questions file cards ask from QML, mostly by passing them on to the rules in
 * filerules.h and previewimageprovider.h. Only the icon lookup touches the resources itself.
 */
#include "ui/shell/files/filepreviews.h"

#include "ui/context/uicontext.h"
#include "ui/shell/files/filerules.h"
#include "ui/shell/files/previewimageprovider.h"

#include <QFile>

namespace parcelo {

FilePreviews::FilePreviews(UiContext &ui)
{
    QQmlEngine *engine = ui.engine();
    // Registered once per engine, which then owns the provider; without an engine nothing is
    // installed.
    if (engine && !engine->imageProvider(QLatin1String(kPreviewProviderId)))
        engine->addImageProvider(QLatin1String(kPreviewProviderId), new PreviewImageProvider);
}

FilePreviews *FilePreviews::create(QQmlEngine *qml, QJSEngine *)
{
    return singletonOf<FilePreviews>(qml);
}

QUrl FilePreviews::source(const QString &path, int width, const QVariant &version) const
{
    return previewUrl(path, width, version);
}

int FilePreviews::decodeWidth(double logicalSize, double devicePixelRatio) const
{
    return decodeWidthFor(logicalSize, devicePixelRatio);
}

QString FilePreviews::extensionLabel(const QString &nameOrPath, const QString &fileLabel) const
{
    // The namespace qualifier is needed: a bare call would find this method again and recurse
    // without end.
    return parcelo::extensionLabel(nameOrPath, fileLabel);
}

QUrl FilePreviews::appIcon(double devicePixelRatio) const
{
    const QString asset = appIconAssetFor(devicePixelRatio);
    // The icons are resources of the program; where they are compiled in decides the prefix.
    for (const QString &prefix : {QStringLiteral(":/"), QStringLiteral(":/Parcelo/Shell/"),
             QStringLiteral(":/Parcelo/Screens/")}) {
        // QFile wants ":/" and QML wants "qrc:/", so a match under ":/Parcelo/Shell/" is returned
        // as "qrc:/Parcelo/Shell/" plus the asset.
        if (QFile::exists(prefix + asset))
            return QUrl(QStringLiteral("qrc") + prefix + asset);
    }
    return QUrl(QStringLiteral("qrc:/") + asset);
}

} // namespace parcelo
