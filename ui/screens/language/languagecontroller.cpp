/*
 * Gives QML the interface languages and the stored choice, and carries out a change of language or
 * an export of a translation. Values are read from the settings and catalogues on each request;
 * m_lastStoredTag is kept just to notice a changed choice. A change runs as a coroutine that
 * stores the tag first and remakes the tray second, started through runDetached() because QML does
 * not wait for it. A missing service gives empty values or a skipped step.
 */
#include "languagecontroller.h"

#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "core/settings/settingsservice.h"
#include "core/state/statechangesignal.h"
#include "core/util/errortext.h"
#include "core/util/platform.h"
#include "i18n/localescope.h"
#include "i18n/localesettings.h"
#include "i18n/translationassets.h"
#include "ui/context/desktopshell.h"
#include "ui/context/uicontext.h"
#include "ui/shell/navigation/navigator.h"

#include <QFileDialog>
#include <QStandardPaths>
#include <QVariantMap>

namespace parcelo {

namespace {

const Logger &languageLogger()
{
    static const Logger logger(QStringLiteral("LanguageDialog"));
    return logger;
}

// None has three causes that callers cannot tell apart: no settings service, no stored tag, or a
// tag that appLocaleFromTag() does not recognise.
std::optional<AppLocale> storedLocaleOf(const UiContext &ui)
{
    if (!ui.services().settings)
        return std::nullopt;
    const std::optional<QString> &tag = ui.services().settings->state().locale;
    return tag ? appLocaleFromTag(*tag) : std::nullopt;
}

} // namespace

QString languageShortCode(AppLocale locale)
{
    return languageCodeOf(locale).toUpper();
}

QString languageNameOf(const LocaleSettings &locales, AppLocale locale)
{
    const TextCatalogPtr catalog = locales.catalog(locale);
    return catalog ? catalog->languageName() : QString();
}

QList<LanguageEntry> languageEntries(const LocaleSettings &locales)
{
    QList<LanguageEntry> entries;
    for (AppLocale locale : allAppLocales()) {
        const QString name = languageNameOf(locales, locale);
        const QString tag = localeTag(locale);
        // An unbuilt catalogue gives an empty name, so "de" stands as the label until the
        // catalogue is there.
        entries.append({locale, tag, languageShortCode(locale), name.isEmpty() ? tag : name});
    }
    return entries;
}

LanguageController::LanguageController(UiContext &ui)
    : m_ui(ui)
{
    if (LocaleSettings *locales = ui.services().locales)
        connect(locales, &LocaleSettings::catalogAdded, this, &LanguageController::entriesChanged);
    if (SettingsService *settings = ui.services().settings) {
        m_lastStoredTag = storedTag();
        m_settingsChanged = new StateChangeSignal(*settings, this);
        connect(m_settingsChanged, &StateChangeSignal::changed, this, [this] {
            const QString tag = storedTag();
            // The signal follows the settings as a whole, so a change that leaves the tag alone,
            // such as a new device name, ends here.
            if (tag != m_lastStoredTag) {
                m_lastStoredTag = tag;
                Q_EMIT storedTagChanged();
            }
        });
    }
    // The stored language's own name follows its catalogue being built.
    connect(this, &LanguageController::entriesChanged, this, &LanguageController::storedTagChanged);
}

LanguageController::~LanguageController() = default;

LanguageController *LanguageController::create(QQmlEngine *qml, QJSEngine *)
{
    return singletonOf<LanguageController>(qml);
}

QVariantList LanguageController::entries() const
{
    QVariantList list;
    const LocaleSettings *locales = m_ui.services().locales;
    if (!locales)
        return list;
    for (const LanguageEntry &entry : languageEntries(*locales)) {
        list.append(QVariantMap {
            {QStringLiteral("tag"), entry.tag},
            {QStringLiteral("code"), entry.shortCode},
            {QStringLiteral("label"), entry.label},
            {QStringLiteral("name"), languageNameOf(*locales, entry.locale)},
        });
    }
    return list;
}

QString LanguageController::storedTag() const
{
    const std::optional<AppLocale> stored = storedLocaleOf(m_ui);
    return stored ? localeTag(*stored) : QString();
}

QString LanguageController::storedName() const
{
    const std::optional<AppLocale> stored = storedLocaleOf(m_ui);
    // With nothing stored, the text comes from the catalogue in use and so appears in the current
    // language. A stored language with an unbuilt catalogue gives an empty name; entriesChanged,
    // tied to storedTagChanged, later has the property read again.
    if (!stored || !m_ui.services().locales)
        return m_ui.localeScope().catalog()->settings().language().system();
    return languageNameOf(*m_ui.services().locales, *stored);
}

bool LanguageController::canExport() const
{
    return isDesktop();
}

void LanguageController::preloadAll()
{
    if (LocaleSettings *locales = m_ui.services().locales)
        runDetached(locales->preloadAll(), languageLogger(),
            QStringLiteral("Failed to load the languages"));
}

// The services are fetched before the first suspension, so the later steps use these locals and
// not m_ui. An exception from setLocale() is not caught here: it skips the tray and reaches the
// caller.
QCoro::Task<> LanguageController::applyLanguage(std::optional<QString> tag)
{
    SettingsService *settings = m_ui.services().settings;
    DesktopShell *shell = m_ui.services().shell;
    if (settings)
        co_await settings->setLocale(std::move(tag));
    // The tray menu is made anew in the new language; its failure stops nothing.
    if (shell) {
        try {
            co_await shell->initTray();
        } catch (...) {
            languageLogger().warning(QStringLiteral("Failed to re-create the tray"),
                errorText(std::current_exception()));
        }
    }
}

void LanguageController::changeLanguageAndTray(const QString &tag)
{
    runDetached(applyLanguage(tag.isEmpty() ? std::nullopt : std::optional<QString>(tag)),
        languageLogger(), QStringLiteral("Failed to change the language"));
}

void LanguageController::selectLanguage(QObject *dialog, const QString &tag)
{
    QPointer<QObject> shown(dialog);
    // The lambda captures nothing and takes what it needs as parameters: those live in the
    // coroutine's frame, while captures would die with this local lambda during a suspension. The
    // close comes after applyLanguage(), so a failure to store the choice leaves the dialog open.
    auto run = [](LanguageController *self, QPointer<QObject> shown,
                   std::optional<QString> tag) -> QCoro::Task<> {
        co_await self->applyLanguage(std::move(tag));
        if (shown)
            QMetaObject::invokeMethod(shown, "close", Qt::QueuedConnection);
    };
    runDetached(run(this, shown, tag.isEmpty() ? std::nullopt : std::optional<QString>(tag)),
        languageLogger(), QStringLiteral("Failed to change the language"));
}

void LanguageController::exportTranslation(QObject *dialog)
{
    // With no stored choice the check below reads the English source, while the suggested file
    // name is made from the none itself.
    const std::optional<AppLocale> choice = storedLocaleOf(m_ui);
    // A source that cannot be read ends the export without a message.
    if (!TranslationAssets::read(choice.value_or(AppLocale::en)))
        return;
    const TextCatalogPtr texts = m_ui.localeScope().catalog();
    auto *picker = new QFileDialog(nullptr, texts->languagePage().editTranslation());
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setAcceptMode(QFileDialog::AcceptSave);
    picker->setFileMode(QFileDialog::AnyFile);
    picker->setNameFilter(QStringLiteral("JSON (*.json)"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    picker->setDirectory(folder.isEmpty() ? QDir::homePath() : folder);
    picker->selectFile(TranslationAssets::suggestedFileName(choice));
    QPointer<QObject> shown(dialog);
    // The connection ends with the controller, its context object, and the captured QPointer turns
    // null if the dialog goes while the picker is open.
    connect(picker, &QFileDialog::fileSelected, this,
        [this, shown](const QString &path) { writeExport(shown, path); });
    // Not exec(): a modal loop inside an accessibility action would hold its reply.
    picker->open();
}

void LanguageController::writeExport(QPointer<QObject> dialog, const QString &path)
{
    if (path.isEmpty())
        return;
    // None means success, otherwise this is the error text: logged either way, but shown only
    // while the dialog exists.
    const std::optional<QString> failure = TranslationAssets::exportTo(storedLocaleOf(m_ui), path);
    if (!failure)
        return;
    languageLogger().warning(QStringLiteral("Failed to export the translation"), *failure);
    if (dialog)
        m_ui.navigator().showErrorSnackBar(*failure);
}

} // namespace parcelo
