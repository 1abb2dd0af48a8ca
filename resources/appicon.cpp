#include "resources/appicon.h"

#include <map>
#include <vector>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

namespace vombra {
namespace {

// Bits per pixel of the icon file's images, in file order, from its directory: a 6-byte
// header whose third word counts the images, then 16 bytes an image, whose bit count is the
// word at offset 6.
std::vector<int> StoredDepths(const QByteArray& iconFile) {
    constexpr int kHeader = 6;
    constexpr int kEntry = 16;
    constexpr int kBitCount = 6;
    std::vector<int> depths;
    if (iconFile.size() < kHeader) {
        return depths;
    }
    const auto* bytes = reinterpret_cast<const uchar*>(iconFile.constData());
    const int count = qFromLittleEndian<quint16>(bytes + 4);
    for (int i = 0; i < count && kHeader + (i + 1) * kEntry <= iconFile.size(); ++i) {
        depths.push_back(qFromLittleEndian<quint16>(bytes + kHeader + i * kEntry + kBitCount));
    }
    return depths;
}

}  // namespace

QIcon ApplicationIcon() {
    QFile file(QString::fromLatin1(kApplicationIconPath));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray iconFile = file.readAll();
    const std::vector<int> depths = StoredDepths(iconFile);

    QBuffer buffer(&iconFile);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    struct Best {
        int depth = 0;
        QImage image;
    };
    std::map<int, Best> bestBySide;
    for (int i = 0; i < int(depths.size()) && reader.jumpToImage(i); ++i) {
        const QImage image = reader.read();
        Best& best = bestBySide[image.width()];
        if (!image.isNull() && depths[i] > best.depth) {
            best = {depths[i], image};
        }
    }

    QIcon icon;
    for (const auto& [side, best] : bestBySide) {
        if (!best.image.isNull()) {
            icon.addPixmap(QPixmap::fromImage(best.image));
        }
    }
    return icon;
}

}  // namespace vombra
