#pragma once

#include "i18n/textcatalog.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace parcelo {

class UiContext;

// One language's texts as QML reads them, by the catalogue's dotted key path:
// Texts.tr.text("inbox.title"), Texts.tr.format("notices.pairedWith", {device: name}),
// Texts.tr.plural("upload.selectionSummary", n, {size: text}) (the count is inserted as
// {n}). A binding that reads Texts.tr is evaluated again when the language changes.
class CatalogTexts : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit CatalogTexts(TextCatalogPtr catalog, QObject *parent = nullptr);

    Q_INVOKABLE QString text(const QString &path) const;
    Q_INVOKABLE QString format(const QString &path, const QVariantMap &args) const;
    Q_INVOKABLE QString plural(
        const QString &path, qint64 count, const QVariantMap &args = {}) const;

    const TextCatalogPtr &catalog() const { return m_catalog; }
    void setCatalog(TextCatalogPtr catalog) { m_catalog = std::move(catalog); }

private:
    TextCatalogPtr m_catalog;
};

// The current language for the screens: its texts, its direction and its name for the
// toolkit's own formatting. Follows the language scope, so a language change reaches every
// bound text at once.
class Texts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(parcelo::CatalogTexts *tr READ tr NOTIFY changed)
    Q_PROPERTY(bool rtl READ isRtl NOTIFY changed)
    Q_PROPERTY(QString localeName READ localeName NOTIFY changed)
    Q_PROPERTY(QString languageTag READ languageTag NOTIFY changed)
    Q_PROPERTY(QString productName READ productName CONSTANT)

public:
    explicit Texts(UiContext &ui);
    static Texts *create(QQmlEngine *qml, QJSEngine *);

    CatalogTexts *tr() const { return m_texts; }
    const TextCatalog &catalog() const { return *m_texts->catalog(); }
    bool isRtl() const;
    // The toolkit's name of the language ("ar", "zh_Hant"), for Qt.locale().
    QString localeName() const;
    // The language's own tag ("zh-Hant").
    QString languageTag() const;
    QString productName() const;
    // A text shown as a paragraph of the interface language: in right-to-left languages it
    // starts with a right-to-left mark, so a sentence that begins with a name in Latin
    // script (a device) still reads right to left.
    Q_INVOKABLE QString paragraph(const QString &text) const;
    // A peer's text (a device name, a file name) to put together with ours in one string
    // (isolatePeerText): Texts.isolate(name) + " *".
    Q_INVOKABLE QString isolate(const QString &peerText) const;
    // A peer's text shown alone on its line (peerTextOnOneLine): Texts.oneLine(name).
    Q_INVOKABLE QString oneLine(const QString &peerText) const;
    // Whether a peer text must be clipped to its box (hasCombiningMarks).
    Q_INVOKABLE bool needsClip(const QString &peerText) const;

Q_SIGNALS:
    void changed();

private:
    void takeCatalog();

    UiContext &m_ui;
    CatalogTexts *m_texts;
};

// True for the interface languages written right to left.
bool isRightToLeft(AppLocale locale);

} // namespace parcelo
