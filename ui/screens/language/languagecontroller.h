#pragma once

#include "i18n/applocale.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace parcelo {

class LocaleSettings;
class StateChangeSignal;
class UiContext;

// A language as the language lists show it.
struct LanguageEntry
{
    AppLocale locale;
    QString tag; // localeTag: "de", "zh-Hans"
    QString shortCode; // the language code in upper case: "DE", "ZH"
    QString label; // the language's own name, or the tag until its catalogue is built
};

// languageShortCode: "EN", "AR", ..., "ZH" for both Chinese values.
QString languageShortCode(AppLocale locale);
// The language's name in its own language, or the empty text while its catalogue is not
// built.
QString languageNameOf(const LocaleSettings &locales, AppLocale locale);
// The 22 languages in list order; each label is the own name, or the tag while unbuilt.
QList<LanguageEntry> languageEntries(const LocaleSettings &locales);

// The interface languages for the language dialog, the Settings page and the welcome
// page's selector: the list with each language's own name, the stored choice, and the
// change of language (stored, every screen and the tray menu switched at once).
class LanguageController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Language)
    QML_SINGLETON
    // One map per language: tag, code, label (own name or tag), name (own name or "").
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    // The stored choice's tag; empty while the device's language is followed.
    Q_PROPERTY(QString storedTag READ storedTag NOTIFY storedTagChanged)
    // The name the Settings page shows: the stored language's own name, or "System".
    Q_PROPERTY(QString storedName READ storedName NOTIFY storedTagChanged)
    // Whether exporting the translation source is offered (desktop builds).
    Q_PROPERTY(bool canExport READ canExport CONSTANT)

public:
    explicit LanguageController(UiContext &ui);
    ~LanguageController() override;
    static LanguageController *create(QQmlEngine *qml, QJSEngine *);

    QVariantList entries() const;
    QString storedTag() const;
    QString storedName() const;
    bool canExport() const;

    // Builds every language's catalogue (once), so that every row shows its own name.
    Q_INVOKABLE void preloadAll();
    // The welcome page's change: stores and switches the language, then makes the tray
    // anew in it. An empty tag follows the device's language.
    Q_INVOKABLE void changeLanguageAndTray(const QString &tag);
    // The language dialog's choice: as changeLanguageAndTray, then closes the dialog
    // (its close()) when it is still there.
    Q_INVOKABLE void selectLanguage(QObject *dialog, const QString &tag);
    // Asks for a file and writes the selected language's translation source to it, byte
    // for byte. A failed write shows its text in an error snackbar while the dialog is there.
    Q_INVOKABLE void exportTranslation(QObject *dialog);

    QCoro::Task<> applyLanguage(std::optional<QString> tag);

Q_SIGNALS:
    void entriesChanged();
    void storedTagChanged();

private:
    void writeExport(QPointer<QObject> dialog, const QString &path);

    UiContext &m_ui;
    StateChangeSignal *m_settingsChanged = nullptr;
    QString m_lastStoredTag;
};

} // namespace parcelo
