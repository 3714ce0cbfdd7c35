#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace parcelo {

class UiContext;

// What the About page and the licences page read: the version, the maker's addresses (of
// the build) and the components of this build with their licences.
class AboutController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(About)
    QML_SINGLETON
    // The version name; empty while it is being read or when it could not be read.
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    Q_PROPERTY(QString websiteUrl READ websiteUrl CONSTANT)
    Q_PROPERTY(QString websiteLabel READ websiteLabel CONSTANT)
    Q_PROPERTY(QString termsUrl READ termsUrl CONSTANT)
    Q_PROPERTY(QString privacyUrl READ privacyUrl CONSTANT)
    Q_PROPERTY(QString companyName READ companyName CONSTANT)
    // {name, role, licence} per component, in list order.
    Q_PROPERTY(QVariantList components READ components CONSTANT)

public:
    explicit AboutController(UiContext &ui);
    static AboutController *create(QQmlEngine *qml, QJSEngine *);

    QString version() const;
    QString websiteUrl() const;
    QString websiteLabel() const;
    QString termsUrl() const;
    QString privacyUrl() const;
    QString companyName() const;
    QVariantList components() const;

    Q_INVOKABLE QString licenceText(int component) const;
    // Opens a web address with the system's default application; does not wait for it.
    Q_INVOKABLE void openUrl(const QString &url) const;

Q_SIGNALS:
    void versionChanged();

private:
    UiContext &m_ui;
};

} // namespace parcelo
