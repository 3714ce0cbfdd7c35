#pragma once

// What the screens' tests share: a UI context on a QML engine with an open window, the
// routes' views and their controls found by text, clicks and keys through the window.

#include "core/persistence/persistenceservice.h"
#include "core/security/identity.h"
#include "core/settings/settingsservice.h"
#include "i18n/localescope.h"
#include "i18n/localesettings.h"
#include "testutil.h"
#include "ui/context/uicontext.h"
#include "ui/shell/navigation/navigator.h"
#include "ui/shell/navigation/routehandle.h"

#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(Parcelo_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parcelo_ScreensPlugin)

namespace parcelo::test {

inline const StoredSecurityContext &sharedIdentity()
{
    static const StoredSecurityContext identity = generateSecurityContext();
    return identity;
}

// Preferences in a folder of their own, and the settings service on them.
struct TestSettings
{
    QTemporaryDir dir;
    std::shared_ptr<PersistenceService> persistence;
    std::unique_ptr<SettingsService> settings;

    explicit TestSettings(const QByteArray &storedPreferences
        = QByteArrayLiteral(R"({"version": 3, "welcome_completed": true})"))
    {
        const QString config = dir.filePath(QStringLiteral("config"));
        QDir().mkpath(config);
        QFile file(config + QStringLiteral("/preferences.json"));
        if (file.open(QIODevice::WriteOnly))
            file.write(storedPreferences);
        file.close();
        PersistenceOptions options;
        options.configDir = config;
        options.appSupportDir = dir.filePath(QStringLiteral("data"));
        options.generateIdentity = [] { return sharedIdentity(); };
        persistence = runTask(PersistenceService::open(options));
        settings = std::make_unique<SettingsService>(persistence);
    }
};

// A QML engine with its UI context (built from `services`, the locale service added) and a
// window loaded from `rootQml` (by default a bare window that the navigator takes).
class UiHarness
{
public:
    static constexpr const char *kBareWindow = R"(
import QtQuick
import QtQuick.Controls
import Parcelo.Shell
import Parcelo.Screens
ApplicationWindow {
    width: 800
    height: 600
    visible: true
    Component.onCompleted: Root.attachWindow(this)
}
)";

    explicit UiHarness(UiServices services = {}, const char *rootQml = kBareWindow)
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        m_locales = std::make_unique<LocaleSettings>([] { return QList<PlatformLocale>(); });
        services.locales = m_locales.get();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_context = new UiContext(std::move(services), m_engine.get());
        m_engine->loadData(QByteArray(rootQml), QUrl(QStringLiteral("qrc:/test-root.qml")));
        if (!m_engine->rootObjects().isEmpty())
            m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        if (m_window && !QTest::qWaitForWindowExposed(m_window))
            m_window = nullptr;
    }

    ~UiHarness() { m_engine.reset(); }

    QQuickWindow *window() const { return m_window; }
    UiContext &ui() const { return *m_context; }
    Navigator &navigator() const { return m_context->navigator(); }
    LocaleSettings &locales() const { return *m_locales; }
    QQmlEngine &engine() const { return *m_engine; }

    // The newest route's view once its opening transition has ended.
    QQuickItem *topRouteItem() const
    {
        const QList<QObject *> views = navigator().routeViews();
        if (views.isEmpty())
            return nullptr;
        QObject *view = views.constLast();
        waitUntil([view] { return QQmlProperty::read(view, QStringLiteral("opened")).toBool(); });
        return popupItemOf(view);
    }

    // The item a popup shows (its background, content, header and footer).
    static QQuickItem *popupItemOf(QObject *popup)
    {
        auto *content
            = QQmlProperty::read(popup, QStringLiteral("contentItem")).value<QQuickItem *>();
        QQuickItem *item = content;
        while (item && item->parentItem() && !item->inherits("QQuickPopupItem"))
            item = item->parentItem();
        return item ? item : content;
    }

    // The first visible item below root whose "text" is the given text.
    static QQuickItem *findByText(QQuickItem *root, const QString &text)
    {
        return findItem(root, [&text](QQuickItem *item) {
            return item->isVisible() && item->property("text").toString() == text
                && item->inherits("QQuickAbstractButton");
        });
    }

    static QQuickItem *findItem(QQuickItem *root, const std::function<bool(QQuickItem *)> &match)
    {
        if (!root)
            return nullptr;
        if (match(root))
            return root;
        const QList<QQuickItem *> children = root->childItems();
        for (QQuickItem *child : children) {
            if (QQuickItem *found = findItem(child, match))
                return found;
        }
        return nullptr;
    }

    void click(QQuickItem *item) const
    {
        const QPoint centre
            = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseMove(m_window, centre);
        QTest::mousePress(m_window, Qt::LeftButton, {}, centre);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, centre, 20);
    }

    void type(const QString &text) const
    {
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }
    void key(Qt::Key key) const { QTest::keyClick(m_window, key); }

private:
    std::unique_ptr<LocaleSettings> m_locales;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    UiContext *m_context = nullptr;
    QQuickWindow *m_window = nullptr;
};

} // namespace parcelo::test
