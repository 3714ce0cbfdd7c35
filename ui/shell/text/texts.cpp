/*
 * Gives QML the texts of the current locale's catalog, along with facts about that locale and
 * helpers for peer text. CatalogTexts does the lookups on the catalog it holds, while Texts owns
 * one and hands it the new catalog whenever the locale scope reports a change.
 */
#include "ui/shell/text/texts.h"

#include "i18n/localescope.h"
#include "ui/context/uicontext.h"
#include "ui/shell/text/peertext.h"

#include <QLocale>

namespace parcelo {

namespace {

// Converts QML values to catalog arguments. Integers and doubles with a whole value become
// integers, so 3.0 is passed as 3, while 2.5 and everything else go through QVariant's string
// form.
QList<TextArg> toArgs(const QVariantMap &args)
{
    QList<TextArg> out;
    out.reserve(args.size());
    for (auto it = args.cbegin(); it != args.cend(); ++it) {
        const QVariant &value = it.value();
        // Counts and ports are written as plain digits in every language.
        if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
            || value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::ULongLong)
            out.append(TextArg(it.key(), value.toLongLong()));
        else if (value.typeId() == QMetaType::Double
            && value.toDouble() == qint64(value.toDouble()))
            out.append(TextArg(it.key(), qint64(value.toDouble())));
        else
            out.append(TextArg(it.key(), value.toString()));
    }
    return out;
}

} // namespace

CatalogTexts::CatalogTexts(TextCatalogPtr catalog, QObject *parent)
    : QObject(parent)
    , m_catalog(std::move(catalog))
{
}

QString CatalogTexts::text(const QString &path) const
{
    return m_catalog->text(path);
}

QString CatalogTexts::format(const QString &path, const QVariantMap &args) const
{
    return m_catalog->format(path, toArgs(args));
}

QString CatalogTexts::plural(const QString &path, qint64 count, const QVariantMap &args) const
{
    QList<TextArg> all = toArgs(args);
    // The count also picks the plural form, and is added here as n so callers need not repeat it.
    all.append(TextArg(u"n", count));
    return m_catalog->plural(path, count, all);
}

bool isRightToLeft(AppLocale locale)
{
    // Arabic is the only locale treated as right to left; a further one has to be added here.
    return locale == AppLocale::ar;
}

Texts::Texts(UiContext &ui)
    : m_ui(ui)
    , m_texts(new CatalogTexts(ui.localeScope().catalog(), this))
{
    connect(&ui.localeScope(), &LocaleScope::catalogChanged, this, &Texts::takeCatalog);
}

Texts *Texts::create(QQmlEngine *qml, QJSEngine *)
{
    return singletonOf<Texts>(qml);
}

void Texts::takeCatalog()
{
    // Swapped before changed() is emitted, so that bindings which read again get the new texts.
    m_texts->setCatalog(m_ui.localeScope().catalog());
    Q_EMIT changed();
}

bool Texts::isRtl() const
{
    return isRightToLeft(catalog().locale());
}

QString Texts::localeName() const
{
    const AppLocale locale = catalog().locale();
    const auto script = scriptCodeOf(locale);
    // The script is joined with an underscore only when the locale has one; otherwise the language
    // code stands alone.
    return script ? languageCodeOf(locale) + u'_' + *script : languageCodeOf(locale);
}

QString Texts::languageTag() const
{
    return localeTag(catalog().locale());
}

QString Texts::paragraph(const QString &text) const
{
    static const QChar kRightToLeftMark(0x200F);
    // The leading mark gives a paragraph that starts with Latin letters or digits a right-to-left
    // base direction. Empty text stays empty, so checks for emptiness still work.
    return isRtl() && !text.isEmpty() ? kRightToLeftMark + text : text;
}

QString Texts::isolate(const QString &peerText) const
{
    return isolatePeerText(peerText);
}

QString Texts::oneLine(const QString &peerText) const
{
    return peerTextOnOneLine(peerText);
}

bool Texts::needsClip(const QString &peerText) const
{
    return hasCombiningMarks(peerText);
}

QString Texts::productName() const
{
    return catalog().appName();
}

} // namespace parcelo
