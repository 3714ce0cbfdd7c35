// uilab-dnd: plays the file manager in drag-and-drop tests. It opens one plain window at
// a given place and either offers files to drag out of it or prints what is dropped on
// it, as "DND ..." lines on stdout (JSON after the keyword).
//
//   uilab-dnd source --place X,Y,W,H FILE...   drag the files (as file URLs) out
//   uilab-dnd target --place X,Y,W,H           print every drop
//
// A drop into another program is a conversation: the target asks the source for the data
// after the drop, and says "finished" when it has it. The source reports that moment
// ("DND target-finished"), so a test ends the helper only when the target is done.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

void report(const QString &keyword, const QJsonObject &details)
{
    std::fprintf(stdout, "DND %s %s\n", qUtf8Printable(keyword),
        QJsonDocument(details).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

QString actionName(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return QStringLiteral("copy");
    case Qt::MoveAction:
        return QStringLiteral("move");
    case Qt::LinkAction:
        return QStringLiteral("link");
    case Qt::IgnoreAction:
        return QStringLiteral("ignore");
    default:
        return QString::number(int(action));
    }
}

// Sees the target's XdndFinished, which Qt handles without telling the application.
class FinishedWatch : public QAbstractNativeEventFilter
{
public:
    FinishedWatch()
    {
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11)
            return;
        xcb_connection_t *connection = x11->connection();
        const char name[] = "XdndFinished";
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name), nullptr);
        if (reply) {
            m_finished = reply->atom;
            free(reply);
        }
    }

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if (m_finished != XCB_NONE && (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE
            && reinterpret_cast<const xcb_client_message_event_t *>(event)->type == m_finished)
            report(QStringLiteral("target-finished"), {});
        return false;
    }

private:
    xcb_atom_t m_finished = XCB_NONE;
};

class Pad : public QWidget
{
public:
    Pad(bool source, QList<QUrl> urls)
        : m_source(source)
        , m_urls(std::move(urls))
    {
        setAcceptDrops(!source);
        setWindowTitle(
            source ? QStringLiteral("UILab drag source") : QStringLiteral("UILab drop target"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_hover ? QColor(0xc8, 0xe6, 0xc9) : QColor(0xff, 0xf3, 0xe0));
        painter.drawText(rect(), Qt::AlignCenter, windowTitle());
        // Ready once drawn, not once shown: a shown window may not be mapped yet on a busy
        // machine, and a press sent before it is goes to whatever lies beneath.
        if (!m_ready) {
            m_ready = true;
            report(QStringLiteral("ready"), {{QStringLiteral("window"), qint64(winId())}});
        }
    }

    void mousePressEvent(QMouseEvent *event) override { m_pressAt = event->position().toPoint(); }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_source || !(event->buttons() & Qt::LeftButton) || m_dragging)
            return;
        if ((event->position().toPoint() - m_pressAt).manhattanLength()
            < QApplication::startDragDistance())
            return;
        m_dragging = true;
        auto *mime = new QMimeData;
        mime->setUrls(m_urls);
        // On the heap and kept: over XDND the target asks for the data after the drop,
        // when exec() has already returned.
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        report(
            QStringLiteral("drag-started"), {{QStringLiteral("time"), qint64(event->timestamp())}});
        const Qt::DropAction result = drag->exec(Qt::CopyAction);
        report(QStringLiteral("drag-finished"), {{QStringLiteral("action"), actionName(result)}});
        m_dragging = false;
    }

    void dragEnterEvent(QDragEnterEvent *event) override
    {
        m_hover = true;
        update();
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    void dragLeaveEvent(QDragLeaveEvent *) override
    {
        m_hover = false;
        update();
    }

    void dropEvent(QDropEvent *event) override
    {
        m_hover = false;
        update();
        const QMimeData *mime = event->mimeData();
        QJsonArray urls;
        for (const QUrl &url : mime->urls())
            urls.append(url.toString(QUrl::FullyEncoded));
        event->setDropAction(Qt::CopyAction);
        event->accept();
        report(QStringLiteral("dropped"),
            {
                {QStringLiteral("formats"), QJsonArray::fromStringList(mime->formats())},
                {QStringLiteral("urls"), urls},
                {QStringLiteral("text"), mime->text()},
                {QStringLiteral("action"), actionName(event->proposedAction())},
            });
    }

private:
    bool m_source;
    QList<QUrl> m_urls;
    QPoint m_pressAt;
    bool m_dragging = false;
    bool m_hover = false;
    bool m_ready = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2
        || (args[1] != QStringLiteral("source") && args[1] != QStringLiteral("target"))) {
        std::fprintf(stderr, "usage: uilab-dnd source|target --place X,Y,W,H [FILE...]\n");
        return 2;
    }
    const bool source = args[1] == QStringLiteral("source");
    FinishedWatch finishedWatch;
    application.installNativeEventFilter(&finishedWatch);
    QRect geometry(0, 0, 200, 150);
    QList<QUrl> urls;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--place") && i + 1 < args.size()) {
            const QStringList parts = args[++i].split(u',');
            if (parts.size() == 4)
                geometry
                    = QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
        } else {
            urls.append(QUrl::fromLocalFile(args[i]));
        }
    }
    Pad pad(source, urls);
    pad.setGeometry(geometry);
    pad.show();
    return QApplication::exec();
}
