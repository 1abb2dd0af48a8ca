// shotprobe: what a screenshot shows in a rectangle, for the tests on a compositor.
//     shotprobe lines FILE X Y W H   one line "top bottom left right" for each line of text: a
//                                    run of rows with ink (luminance below one half)
//     shotprobe detail FILE X Y W H  "INKED MIXED": the 2 x 2 blocks at even coordinates that
//                                    hold ink, and those of them whose four pixels differ. A
//                                    picture doubled in size has no mixed block; one drawn at
//                                    full resolution has many.
// Ends with 2 on bad arguments or a file that cannot be read.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QImage>
#include <QRect>

namespace {

bool IsInk(QRgb pixel) {
    return qGray(pixel) < 128;
}

void PrintLines(const QImage& image, const QRect& area) {
    int top = -1;
    int left = area.right();
    int right = area.left();
    for (int y = area.top(); y <= area.bottom() + 1; ++y) {
        bool inked = false;
        for (int x = area.left(); y <= area.bottom() && x <= area.right(); ++x) {
            if (IsInk(image.pixel(x, y))) {
                inked = true;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (inked && top < 0) {
            top = y;
        } else if (!inked && top >= 0) {
            std::printf("%d %d %d %d\n", top, y - 1, left, right);
            top = -1;
            left = area.right();
            right = area.left();
        }
    }
}

void PrintDetail(const QImage& image, const QRect& area) {
    int inked = 0;
    int mixed = 0;
    for (int y = area.top() & ~1; y + 1 <= area.bottom(); y += 2) {
        for (int x = area.left() & ~1; x + 1 <= area.right(); x += 2) {
            const QRgb block[] = {image.pixel(x, y), image.pixel(x + 1, y), image.pixel(x, y + 1),
                                  image.pixel(x + 1, y + 1)};
            if (!IsInk(block[0]) && !IsInk(block[1]) && !IsInk(block[2]) && !IsInk(block[3])) {
                continue;
            }
            ++inked;
            if (block[0] != block[1] || block[0] != block[2] || block[0] != block[3]) {
                ++mixed;
            }
        }
    }
    std::printf("%d %d\n", inked, mixed);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7 || (std::strcmp(argv[1], "lines") != 0 && std::strcmp(argv[1], "detail") != 0)) {
        std::fputs("usage: shotprobe lines|detail FILE X Y W H\n", stderr);
        return 2;
    }
    const QImage image(QString::fromLocal8Bit(argv[2]));
    const QRect area =
        QRect(std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]))
            .intersected(image.rect());
    if (image.isNull() || area.isEmpty()) {
        std::fprintf(stderr, "shotprobe: cannot read %s, or the area is outside it\n", argv[2]);
        return 2;
    }
    if (std::strcmp(argv[1], "lines") == 0) {
        PrintLines(image, area);
    } else {
        PrintDetail(image, area);
    }
    return 0;
}
