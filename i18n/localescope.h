#pragma once

#include "i18n/textcatalog.h"

#include <QObject>

namespace parcelo {

class LocaleSettings;

// Hands one catalogue to every view below it and tells them when a language change
// replaced it. Placed once around the root view; registers itself with the service.
class LocaleScope : public QObject
{
    Q_OBJECT

public:
    explicit LocaleScope(LocaleSettings &settings, QObject *parent = nullptr);

    // The held catalogue; on first read the current one is taken and kept.
    TextCatalogPtr catalog() const;
    // The language of the held catalogue (what the UI toolkit is given as its locale).
    AppLocale locale() const { return catalog()->locale(); }

    // Replaces the held catalogue (null keeps the old one) and tells the views.
    void replaceCatalog(TextCatalogPtr catalog);

Q_SIGNALS:
    void catalogChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LocaleSettings &m_settings;
    mutable TextCatalogPtr m_catalog;
};

// The catalogue of the scope a view sits in. A view outside any scope is a programming
// error: throws std::logic_error.
TextCatalogPtr textsOf(const LocaleScope *scope);

} // namespace parcelo
