// Draws the program's icons: the application icon (assets/img/app_icon-<size>.png) and
// the tray icons (assets/img/tray-<size>.png, menubar-36.png). Run scripts/draw-icons.
//
// The mark is a teal rounded square with two white arrows passing each other: files going
// both ways. Teal with white reads on light and on dark panels alike, so the tray needs
// no separate light and dark variants. Small sizes snap the arrows to whole pixels so the
// 16 px tray icon stays sharp.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

namespace {

const QColor kTop(0x3d, 0xb5, 0xbf);
const QColor kBottom(0x1d, 0x7a, 0x84);
const QColor kEdge(0x14, 0x5c, 0x63);

// margin: the share of the size left transparent around the square.
QImage draw(int size, double margin)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const double inset = std::round(size * margin);
    const QRectF square(inset, inset, size - 2 * inset, size - 2 * inset);
    const double s = square.width();
    const double radius = s * 0.22;
    QLinearGradient fill(square.topLeft(), square.bottomLeft());
    fill.setColorAt(0, kTop);
    fill.setColorAt(1, kBottom);
    // A thin darker edge keeps the square's outline on a teal or mid-grey panel.
    const double edge = std::max(1.0, s / 64.0);
    p.setPen(QPen(kEdge, edge));
    p.setBrush(fill);
    p.drawRoundedRect(square.adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2), radius, radius);

    const bool small = size <= 48;
    double stroke = small ? std::max(2.0, std::round(s * 0.11)) : s * 0.085;
    auto snap = [&](double y) {
        if (!small)
            return y;
        // An even stroke sits on a pixel edge, an odd one on a pixel centre.
        const double whole = std::round(y);
        return int(stroke) % 2 == 0 ? whole : whole + 0.5;
    };
    const double side = small ? 0.2 : 0.22;
    const double left = square.left() + s * side;
    const double right = square.right() - s * side;
    const double upper = snap(square.top() + s * (small ? 0.34 : 0.37));
    const double lower = snap(square.top() + s * (small ? 0.66 : 0.63));
    const double head = s * (small ? 0.14 : 0.15);

    QPen pen(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath arrows;
    // Upper arrow to the right.
    arrows.moveTo(left, upper);
    arrows.lineTo(right, upper);
    arrows.moveTo(right - head, upper - head);
    arrows.lineTo(right, upper);
    arrows.lineTo(right - head, upper + head);
    // Lower arrow to the left.
    arrows.moveTo(right, lower);
    arrows.lineTo(left, lower);
    arrows.moveTo(left + head, lower - head);
    arrows.lineTo(left, lower);
    arrows.lineTo(left + head, lower + head);
    p.drawPath(arrows);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool save(const QImage &image, const QString &path)
{
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("assets/img");
    QDir().mkpath(dir);
    bool ok = true;
    for (int size : {256, 512, 1024})
        ok &= save(draw(size, 0.06), dir + QStringLiteral("/app_icon-%1.png").arg(size));
    for (int size : {16, 22, 24, 32, 48, 64})
        ok &= save(draw(size, 0.0), dir + QStringLiteral("/tray-%1.png").arg(size));
    ok &= save(draw(36, 0.0), dir + QStringLiteral("/menubar-36.png"));
    return ok ? 0 : 1;
}
