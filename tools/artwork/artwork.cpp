#include "artwork.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>

namespace vombra {
namespace {

const QColor kInk(0x1b, 0x26, 0x5e);     // navy: the spine, the outline and the glyph
const QColor kRibbon(0xb0, 0x22, 0x1c);  // the bookmark
const QColor kPaper(Qt::white);

// One wave of the sign: a full period of a sine, from left to right, centred on y.
QPainterPath Wave(double left, double width, double y, double amplitude) {
    constexpr int kSteps = 48;
    QPainterPath path;
    for (int step = 0; step <= kSteps; ++step) {
        const double t = double(step) / kSteps;
        const QPointF point(left + t * width, y - amplitude * std::sin(2 * std::numbers::pi * t));
        if (step == 0) {
            path.moveTo(point);
        } else {
            path.lineTo(point);
        }
    }
    return path;
}

// The two waves inside the given box, drawn with a pen of the given width.
void DrawSign(QPainter& painter, const QRectF& box, double penWidth) {
    const double amplitude = box.height() * 0.16;
    const double gap = box.height() * 0.5;
    const double centre = box.center().y();
    painter.setPen(QPen(kInk, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Wave(box.left(), box.width(), centre - gap / 2, amplitude));
    painter.drawPath(Wave(box.left(), box.width(), centre + gap / 2, amplitude));
}

// The bookmark hanging out of the book's lower edge, its end cut into a notch.
void DrawRibbon(QPainter& painter, const QRectF& ribbon, bool notched) {
    QPainterPath path;
    path.moveTo(ribbon.topLeft());
    path.lineTo(ribbon.topRight());
    path.lineTo(ribbon.bottomRight());
    if (notched) {
        path.lineTo(ribbon.center().x(), ribbon.bottom() - ribbon.width() / 2);
    }
    path.lineTo(ribbon.bottomLeft());
    path.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kRibbon);
    painter.drawPath(path);
}

// At 16 pixels a drawn sign blurs into a blot: the small icon is drawn pixel by pixel.
// '.' transparent, 'N' ink, 'W' paper, 'R' ribbon.
constexpr const char* kSmallIcon[16] = {
    "..NNNNNNNNNNNN..",  //
    "..NNNWWWWWWWWN..",  //
    "..NNNWWWWWWWWN..",  //
    "..NNNWWWWWWWWN..",  //
    "..NNNWWNNWWNWN..",  //
    "..NNNWNWWNNWWN..",  //
    "..NNNWWWWWWWWN..",  //
    "..NNNWWNNWWNWN..",  //
    "..NNNWNWWNNWWN..",  //
    "..NNNWWWWWWWWN..",  //
    "..NNNWWWWWWWWN..",  //
    "..NNNWWWWWWWWN..",  //
    "..NNNWWWWWWWWN..",  //
    "..NNNNNNNNNNNN..",  //
    "..........RR....",  //
    "..........RR....",  //
};

QImage SmallIcon() {
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            switch (kSmallIcon[y][x]) {
                case 'N':
                    image.setPixelColor(x, y, kInk);
                    break;
                case 'W':
                    image.setPixelColor(x, y, kPaper);
                    break;
                case 'R':
                    image.setPixelColor(x, y, kRibbon);
                    break;
                default:
                    image.setPixelColor(x, y, Qt::transparent);
                    break;
            }
        }
    }
    return image;
}

}  // namespace

QImage DrawIcon(int size, bool antialiased) {
    if (size == 16) {
        return SmallIcon();
    }
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);

    // Laid out on a grid of 16 units and rounded to whole pixels, so that every straight edge
    // stays sharp at every size.
    const double unit = size / 16.0;
    const auto at = [unit](double units) { return std::round(units * unit); };
    const int outline = std::max(1, int(std::lround(size / 24.0)));
    const QRect book(QPoint(int(at(2)), int(at(0.5))), QPoint(int(at(14)) - 1, int(at(14.5)) - 1));
    const int spineRight = book.left() + int(at(3));
    const double corner = size >= 32 ? unit : 0;

    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    painter.drawRoundedRect(book, corner, corner);
    painter.setBrush(kPaper);
    const QRect cover(QPoint(spineRight, book.top() + outline),
                      QPoint(book.right() - outline, book.bottom() - outline));
    painter.drawRoundedRect(cover, corner / 2, corner / 2);

    const QRectF ribbon(QPointF(at(10), book.bottom() - outline + 1), QPointF(at(12), at(16)));
    DrawRibbon(painter, ribbon, size >= 32);

    const double margin = std::max(1.0, unit * 1.4);
    const QRectF signBox(QPointF(spineRight + margin, cover.top() + at(3.5)),
                         QPointF(cover.right() + 1 - margin, cover.bottom() + 1 - at(3.5)));
    DrawSign(painter, signBox, std::max(1.0, unit * 1.25));
    return image;
}

QImage DrawAboutPicture() {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(kPaper);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawSign(painter, QRectF(6, 9, 28, 22), 4.0);
    return image;
}

}  // namespace vombra
