#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace parcelo {

class UiContext;

// The welcome page's rules and its language choice, for QML.
class WelcomeController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Welcome)
    QML_SINGLETON
    // Each language ({tag, code, label}) in list order, under its own name once its
    // catalogue is built.
    Q_PROPERTY(QVariantList languages READ languages NOTIFY languagesChanged)
    // The stored language's tag; empty while the device's language is followed.
    Q_PROPERTY(QString selectedTag READ selectedTag NOTIFY selectedTagChanged)
    // The language the page is shown in.
    Q_PROPERTY(QString currentTag READ currentTag NOTIFY selectedTagChanged)

public:
    explicit WelcomeController(UiContext &ui);
    static WelcomeController *create(QQmlEngine *qml, QJSEngine *);

    QVariantList languages() const;
    QString selectedTag() const;
    QString currentTag() const;

    // Builds every language's catalogue so that each is listed under its own name.
    Q_INVOKABLE void preloadLanguages();
    // Stores and switches the language, then rebuilds the tray menu in it.
    Q_INVOKABLE void changeLanguage(const QString &tag);

    Q_INVOKABLE double cardWidth(double contentWidth) const;
    Q_INVOKABLE double cardTextWidth(double cardWidth) const;
    Q_INVOKABLE double cardHeight(double titleHeight, double textHeight) const;
    Q_INVOKABLE double bottomBarHeight(double labelLineHeight) const;
    Q_INVOKABLE int moveTarget(int current, int target, bool animating) const;
    Q_INVOKABLE int wheelTarget(int current, double deltaX, double deltaY) const;
    Q_INVOKABLE QString buttonKey(int page) const;

Q_SIGNALS:
    void languagesChanged();
    void selectedTagChanged();

private:
    UiContext &m_ui;
};

} // namespace parcelo
