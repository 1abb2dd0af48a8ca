#include "about/formabout.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QtEndian>

#include "resources/appicon.h"
#include "tests/support/reportrecorder.h"
#include "toolkit/application.h"

namespace vombra {

namespace {

// Reads a file or a ":/" Qt resource whole; a file that cannot be opened gives an empty array.
QByteArray ReadResource(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads an unsigned little-endian integer of `size` bytes at `offset`; 1 and 2 are read as such,
// and any other size as 4 bytes. Nothing checks bounds, so callers must make sure the bytes are
// there. Example: "BM" at offset 0, read with size 2, gives 'B' | 'M' << 8.
quint32 Field(const QByteArray& bytes, int offset, int size) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData()) + offset;
    return size == 1   ? *data
           : size == 2 ? qFromLittleEndian<quint16>(data)
                       : qFromLittleEndian<quint32>(data);
}

// Searches the form's children recursively by object name; the result is null if no child has that
// name or the child is not a QLabel.
QLabel* Component(QWidget& form, const char* name) {
    return form.findChild<QLabel*>(QString::fromLatin1(name));
}

// Maps the child's centre into the window's coordinates, which is where QTest sends events
// addressed to the window handle; the window must be an ancestor of the child.
QPoint CentreIn(const QWidget& window, const QWidget& child) {
    return child.mapTo(&window, child.rect().center());
}

}  // namespace

// Stands in for the desktop: records the addresses it is asked to open.
class DesktopRecorder : public QObject {
    Q_OBJECT

public:
    // The URLs in the order they were opened, one element for each open.
    std::vector<QUrl> opened;

public slots:
    // Named by string in QDesktopServices::setUrlHandler, so it must stay a slot taking a const
    // QUrl&.
    void Open(const QUrl& url) { opened.push_back(url); }
};

// QTest calls init before each test slot and cleanup after it. Each X_data slot fills the table of
// rows that X reads with QFETCH.
class AboutTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ThePictureIsA24BitBitmapOf4854Bytes_data();
    void ThePictureIsA24BitBitmapOf4854Bytes();
    void ThePictureIsADarkGlyphOnWhite();
    void TheIconHoldsFiveImages_data();
    void TheIconHoldsFiveImages();
    void TheIconFileIsWholeAndReadable();
    void TheWindowIconShowsTheRichestImageOfEachSize();
    void TheDesktopIconsHaveTheirSizes_data();
    void TheDesktopIconsHaveTheirSizes();

    void PlaceIsCentredAndNeverNegative_data();
    void PlaceIsCentredAndNeverNegative();

    void TheDialogShowsItsTextsInAFixedFrame();
    void TheDialogIsModalToTheWholeApplication();
    void TheDialogIsCentredOverTheMainWindow_data();
    void TheDialogIsCentredOverTheMainWindow();
    void ClosingReleasesTheDialogAfterItsModalRun();
    void EachOpeningGivesAFreshDialogWithAPlainLink();
    void TheLinkIsUnderlinedWithAHandWhileThePointerIsOverIt();
    void ClickingTheLinkOpensTheSiteAndKeepsTheDialog();
    void EscapeAndEnterDoNothing_data();
    void EscapeAndEnterDoNothing();
    // QTest runs test slots in the order they are declared, so this one must stay last.
    void TheApplicationReleasesADialogStillOpenWhenItEnds();

private:
    // Opens the dialog over the stand-in main window as the "?" button does, runs the check
    // while the dialog's modal loop runs, then closes the dialog through its title bar.
    void WhileOpen(const std::function<void(TAbout&)>& check);

    // Rebuilt for each test at 300,200 with a 400×300 size; it owns helpButton_.
    std::unique_ptr<QWidget> mainWindow_;
    // Passed to ShowAboutDialog, which sets it to the open dialog; being a QPointer, it turns null
    // once the dialog is deleted.
    QPointer<TAbout> about_;
    QPushButton* helpButton_ = nullptr;
    // Counts the clicks that reach the main window's button, which shows whether the modal dialog
    // blocks them.
    int helpClicks_ = 0;
    // Optional, so that each test gets a fresh recorder and cleanup can end it.
    std::optional<ReportRecorder> recorder_;
};

void AboutTest::init() {
    recorder_.emplace();
    mainWindow_ = std::make_unique<QWidget>();
    mainWindow_->setGeometry(300, 200, 400, 300);
    helpButton_ = new QPushButton(QStringLiteral("?"), mainWindow_.get());
    helpButton_->setGeometry(10, 10, 30, 30);
    helpClicks_ = 0;
    connect(helpButton_, &QPushButton::clicked, this, [this] { ++helpClicks_; });
    mainWindow_->show();
    // Waiting for the window to be exposed lets simulated clicks on its handle land on the button.
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow_.get()));
}

void AboutTest::cleanup() {
    // Deletes dialogs that are waiting for deferred deletion before the main window goes away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mainWindow_.reset();
    recorder_.reset();
    QVERIFY2(recorder_->texts.empty(),
             recorder_->texts.empty() ? "" : qPrintable(recorder_->texts.front()));
}

void AboutTest::WhileOpen(const std::function<void(TAbout&)>& check) {
    bool checked = false;
    // The timer is queued before ShowAboutDialog starts the modal loop, so it fires inside that
    // loop while the dialog is up. The reference captures stay valid because the loop has ended,
    // and the timer has fired, by the time WhileOpen returns.
    QTimer::singleShot(0, this, [&] {
        QPointer<TAbout> dialog = about_;
        // The guard runs even when a failed QVERIFY or QCOMPARE returns early from this lambda, so
        // a failing check still closes the dialog and ends the modal loop. Closing the window
        // handle goes through the dialog's close handling, as the title bar's button would.
        const auto closeThroughTitleBar = qScopeGuard([dialog] {
            if (dialog != nullptr && dialog->windowHandle() != nullptr) {
                dialog->windowHandle()->close();
            }
        });
        QVERIFY(dialog != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        checked = true;
        check(*dialog);
    });
    ShowAboutDialog(mainWindow_.get(), about_);
    // Fails when the dialog was missing or was never exposed, because checked is only set after
    // those checks pass.
    QVERIFY(checked);
}

// A 14-byte file header and a 40-byte info header put the pixels at 54. Each row holds 40 × 3 =
// 120 bytes, already a multiple of four, so 40 rows take 4800 bytes, and 54 + 4800 gives 4854.
void AboutTest::ThePictureIsA24BitBitmapOf4854Bytes_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    QTest::addColumn<quint32>("value");
    // << binds tighter than |, so this is 'B' | ('M' << 8): the two signature bytes read as one
    // little-endian word.
    QTest::newRow("signature") << 0 << 2 << quint32('B' | 'M' << 8);
    QTest::newRow("file size") << 2 << 4 << 4854u;
    QTest::newRow("first reserved word") << 6 << 2 << 0u;
    QTest::newRow("second reserved word") << 8 << 2 << 0u;
    QTest::newRow("pixel data offset") << 10 << 4 << 54u;
    QTest::newRow("info header size") << 14 << 4 << 40u;
    QTest::newRow("width") << 18 << 4 << 40u;
    QTest::newRow("height, positive: bottom-up") << 22 << 4 << 40u;
    QTest::newRow("planes") << 26 << 2 << 1u;
    QTest::newRow("bits per pixel") << 28 << 2 << 24u;
    QTest::newRow("no compression") << 30 << 4 << 0u;
    QTest::newRow("image size") << 34 << 4 << 4800u;
    QTest::newRow("horizontal pixels per metre") << 38 << 4 << 2835u;
    QTest::newRow("vertical pixels per metre") << 42 << 4 << 2835u;
    QTest::newRow("colours used") << 46 << 4 << 0u;
    QTest::newRow("important colours") << 50 << 4 << 0u;
}

void AboutTest::ThePictureIsA24BitBitmapOf4854Bytes() {
    QFETCH(int, offset);
    QFETCH(int, size);
    QFETCH(quint32, value);
    const QByteArray picture = ReadResource(QStringLiteral(":/vombra/about.bmp"));
    // The size is compared first, so Field never reads past the end of a short or missing
    // resource.
    QCOMPARE(picture.size(), 4854);
    QCOMPARE(Field(picture, offset, size), value);
}

// Decodes the bitmap with Qt and counts its pixels by qGray. More than half must be pure white,
// more than 40 must be darker than 80, and all four corners must be exactly white.
void AboutTest::ThePictureIsADarkGlyphOnWhite() {
    const QImage picture(QStringLiteral(":/vombra/about.bmp"));
    QCOMPARE(picture.size(), QSize(40, 40));
    int white = 0;
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const int grey = qGray(picture.pixel(x, y));
            white += grey == 255 ? 1 : 0;
            dark += grey < 80 ? 1 : 0;
        }
    }
    for (const QPoint corner : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 39), QPoint(39, 39)}) {
        QCOMPARE(picture.pixel(corner), qRgb(255, 255, 255));
    }
    QVERIFY2(white > 40 * 40 / 2, "the ground is white");
    QVERIFY2(dark > 40, "a dark glyph stands on it");
}

// Rows follow the icon's directory order: 16 px at 4 bits, 48 and 32 px at 8 bits, then 16 px at 8
// and at 32 bits.
void AboutTest::TheIconHoldsFiveImages_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("bitsPerPixel");
    QTest::newRow("16 x 16, 16 colours") << 0 << 16 << 4;
    QTest::newRow("48 x 48, 256 colours") << 1 << 48 << 8;
    QTest::newRow("32 x 32, 256 colours") << 2 << 32 << 8;
    QTest::newRow("16 x 16, 256 colours") << 3 << 16 << 8;
    QTest::newRow("16 x 16, 32 bits") << 4 << 16 << 32;
}

// Each directory entry and the bitmap header it points at describe the same image, and the
// entry's byte count is what the header's form takes: header, palette, colour rows and
// transparency mask rows, each row padded to four bytes.
void AboutTest::TheIconHoldsFiveImages() {
    QFETCH(int, index);
    QFETCH(int, side);
    QFETCH(int, bitsPerPixel);
    const QByteArray icon = ReadResource(QString::fromLatin1(kApplicationIconPath));
    // An ICO file starts with a 6-byte header, followed by one 16-byte directory entry per image.
    const int entry = 6 + 16 * index;
    QVERIFY(icon.size() >= entry + 16);
    QCOMPARE(Field(icon, entry, 1), quint32(side));
    QCOMPARE(Field(icon, entry + 1, 1), quint32(side));
    // The colour-count byte is 16 for the 4-bit image and 0 for the 8-bit and 32-bit ones.
    QCOMPARE(Field(icon, entry + 2, 1), quint32(bitsPerPixel == 4 ? 16 : 0));
    QCOMPARE(Field(icon, entry + 3, 1), 0u);
    QCOMPARE(Field(icon, entry + 4, 2), 1u);
    QCOMPARE(Field(icon, entry + 6, 2), quint32(bitsPerPixel));

    // Four bytes per palette colour and 2^bits colours: 4 << 4 = 64 and 4 << 8 = 1024 bytes; the
    // 32-bit image has no palette.
    const int paletteBytes = bitsPerPixel == 32 ? 0 : 4 << bitsPerPixel;
    // Bits per row, rounded up to whole 32-bit words. Example: 16 px at 4 bits is 64 bits, so (64
    // + 31) / 32 × 4 = 8 bytes; the 1-bit mask row for 16 px takes 4 bytes.
    const int colourRow = (side * bitsPerPixel + 31) / 32 * 4;
    const int maskRow = (side + 31) / 32 * 4;
    const quint32 bytes = Field(icon, entry + 8, 4);
    const quint32 offset = Field(icon, entry + 12, 4);
    // Example: 48 px at 8 bits gives 40 + 1024 + (48 + 8) × 48 = 3752 bytes.
    QCOMPARE(bytes, quint32(40 + paletteBytes + (colourRow + maskRow) * side));
    QVERIFY(offset + bytes <= quint32(icon.size()));

    const int header = int(offset);
    QCOMPARE(Field(icon, header, 4), 40u);
    QCOMPARE(Field(icon, header + 4, 4), quint32(side));
    QCOMPARE(Field(icon, header + 8, 4), quint32(2 * side));  // colour rows and mask rows
    QCOMPARE(Field(icon, header + 12, 2), 1u);
    QCOMPARE(Field(icon, header + 14, 2), quint32(bitsPerPixel));
    QCOMPARE(Field(icon, header + 16, 4), 0u);
}

void AboutTest::TheIconFileIsWholeAndReadable() {
    const QByteArray icon = ReadResource(QString::fromLatin1(kApplicationIconPath));
    QCOMPARE(Field(icon, 0, 2), 0u);
    QCOMPARE(Field(icon, 2, 2), 1u);  // an icon, not a cursor
    QCOMPARE(Field(icon, 4, 2), 5u);
    // The images follow the directory one after another, up to the file's end.
    quint32 next = 6 + 16 * 5;
    for (int index = 0; index < 5; ++index) {
        QCOMPARE(Field(icon, 6 + 16 * index + 12, 4), next);
        next += Field(icon, 6 + 16 * index + 8, 4);
    }
    QCOMPARE(next, quint32(icon.size()));

    QImageReader reader(QString::fromLatin1(kApplicationIconPath));
    // Qt's own decoder must also find five images of the listed sides, each with a transparent
    // top-left pixel.
    QCOMPARE(reader.imageCount(), 5);
    const std::vector<int> sides{16, 48, 32, 16, 16};
    for (int index = 0; index < 5; ++index) {
        QVERIFY(reader.jumpToImage(index));
        const QImage image = reader.read();
        QCOMPARE(image.size(), QSize(sides[index], sides[index]));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);  // the corner shows the background
    }
}

// Images 0 and 4 are both 16×16, and the check that they differ lets the final comparison tell
// which of the two ApplicationIcon hands out for 16×16.
void AboutTest::TheWindowIconShowsTheRichestImageOfEachSize() {
    QImageReader reader(QString::fromLatin1(kApplicationIconPath));
    QVERIFY(reader.jumpToImage(0));
    const QImage sixteenColours = reader.read().convertToFormat(QImage::Format_ARGB32);
    QVERIFY(reader.jumpToImage(4));
    const QImage trueColour = reader.read().convertToFormat(QImage::Format_ARGB32);
    QVERIFY(sixteenColours != trueColour);

    const QIcon icon = ApplicationIcon();
    // Each size is listed only once, even though the file holds three 16×16 images.
    QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}}));
    QCOMPARE(icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32),
             trueColour);
}

void AboutTest::TheDesktopIconsHaveTheirSizes_data() {
    QTest::addColumn<int>("side");
    for (const int side : {16, 32, 48, 64, 128, 256}) {
        // The format gives row names such as "16x16".
        QTest::addRow("%dx%d", side, side) << side;
    }
}

void AboutTest::TheDesktopIconsHaveTheirSizes() {
    QFETCH(int, side);
    // VOMBRA_RESOURCES_DIR is pasted onto the literal; arg fills both %1 markers with the side.
    const QString path =
        QStringLiteral(VOMBRA_RESOURCES_DIR "/icons/hicolor/%1x%1/apps/vombra.png").arg(side);
    const QImage image(path);
    QCOMPARE(image.size(), QSize(side, side));
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

// The expected place is the main frame's corner plus half the size difference, with each
// coordinate raised to 0 if it is negative. With 601 and 401: (601 − 140) / 2 = 230 and (401 −
// 100) / 2 = 150, so the place is 330,200. With a narrow frame: −41 / 2 = −20 gives 80, and −39 /
// 2 = −19 gives 31.
void AboutTest::PlaceIsCentredAndNeverNegative_data() {
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<QSize>("dialogFrame");
    QTest::addColumn<QPoint>("place");
    QTest::newRow("centred") << QRect(100, 50, 600, 400) << QSize(140, 100) << QPoint(330, 200);
    QTest::newRow("odd differences are halved downward")
        << QRect(100, 50, 601, 401) << QSize(140, 100) << QPoint(330, 200);
    QTest::newRow("a negative half is truncated toward zero")
        << QRect(100, 50, 100, 61) << QSize(141, 100) << QPoint(80, 31);
    QTest::newRow("beyond the left edge")
        << QRect(-500, 50, 600, 400) << QSize(140, 100) << QPoint(0, 200);
    QTest::newRow("beyond the top edge")
        << QRect(100, -300, 600, 400) << QSize(140, 100) << QPoint(330, 0);
    QTest::newRow("beyond both") << QRect(-500, -300, 600, 400) << QSize(140, 100) << QPoint(0, 0);
    QTest::newRow("a main window smaller than the dialog at the origin")
        << QRect(0, 0, 100, 60) << QSize(140, 100) << QPoint(0, 0);
}

void AboutTest::PlaceIsCentredAndNeverNegative() {
    QFETCH(QRect, mainFrame);
    QFETCH(QSize, dialogFrame);
    QFETCH(QPoint, place);
    QCOMPARE(AboutDialogPlace(mainFrame, dialogFrame), place);
}

void AboutTest::TheDialogShowsItsTextsInAFixedFrame() {
    WhileOpen([](TAbout& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About Vombra"));
        // Equal minimum and maximum sizes keep the frame from being resized.
        QCOMPARE(dialog.size(), QSize(139, 83));
        QCOMPARE(dialog.minimumSize(), QSize(139, 83));
        QCOMPARE(dialog.maximumSize(), QSize(139, 83));
        const Qt::WindowFlags flags = dialog.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
        QVERIFY(!dialog.windowIcon().isNull());

        QStringList order;
        for (const QObject* child : dialog.children()) {
            if (child->isWidgetType()) {
                order << child->objectName();
            }
        }
        // children() lists the widgets in the order they were given this parent, so this pins the
        // order in which they are created.
        QCOMPARE(order, (QStringList{"Image1", "Label1", "Label2", "Label3"}));

        QLabel* image = Component(dialog, "Image1");
        QCOMPARE(image->geometry(), QRect(8, 8, 41, 41));
        QCOMPARE(image->pixmap().size(), QSize(40, 40));
        QCOMPARE(image->alignment() & (Qt::AlignLeft | Qt::AlignTop), Qt::AlignLeft | Qt::AlignTop);
        QVERIFY(!image->hasScaledContents());

        struct Caption {
            const char* name;
            QPoint place;
        };
        for (const auto& [name, place] : {Caption{"Label1", {56, 16}}, Caption{"Label2", {32, 60}},
                                          Caption{"Label3", {56, 36}}}) {
            QLabel* label = Component(dialog, name);
            QCOMPARE(label->pos(), place);
            QCOMPARE(label->height(), 13);
            // The label's name is the failure message, so a failing row says which caption it was.
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()), name);
            QVERIFY2(label->geometry().right() < dialog.width(), name);
            QCOMPARE(label->font().family(), QStringLiteral("MS Sans Serif"));
            QCOMPARE(label->font().pixelSize(), 11);
            QVERIFY(!label->font().underline());
        }
        QCOMPARE(Component(dialog, "Label1")->text(), QStringLiteral("Vombra 1.00"));
        QVERIFY(!Component(dialog, "Label2")->text().isEmpty());
        QVERIFY(!Component(dialog, "Label2")->text().contains(QLatin1Char('\n')));
        QCOMPARE(Component(dialog, "Label3")->text(), QStringLiteral("vombra.example"));
        // The shown host must match the host of the address the dialog holds.
        QCOMPARE(QUrl(QString::fromLatin1(kSiteAddress)).host(), QStringLiteral("vombra.example"));
    });
}

void AboutTest::TheDialogIsModalToTheWholeApplication() {
    // Computed in main window coordinates before opening, so the same point is clicked while the
    // dialog is open and after it closes.
    const QPoint helpButton = CentreIn(*mainWindow_, *helpButton_);
    WhileOpen([&](TAbout& dialog) {
        QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
        QCOMPARE(QApplication::activeModalWidget(), &dialog);
        QTest::mouseClick(mainWindow_->windowHandle(), Qt::LeftButton, {}, helpButton);
        QCOMPARE(helpClicks_, 0);
    });
    // The same click counts once the dialog is gone, which shows that the point hits the button
    // and that it was the modality that blocked it before.
    QTest::mouseClick(mainWindow_->windowHandle(), Qt::LeftButton, {}, helpButton);
    QCOMPARE(helpClicks_, 1);
}

void AboutTest::TheDialogIsCentredOverTheMainWindow_data() {
    QTest::addColumn<QRect>("mainGeometry");
    QTest::addColumn<bool>("leftAtZero");
    QTest::addColumn<bool>("topAtZero");
    QTest::newRow("on screen") << QRect(300, 200, 400, 300) << false << false;
    QTest::newRow("partly beyond the left edge") << QRect(-350, 200, 400, 300) << true << false;
    QTest::newRow("partly beyond the top edge") << QRect(300, -250, 400, 300) << false << true;
    QTest::newRow("partly beyond both") << QRect(-350, -250, 400, 300) << true << true;
}

// The expected corner is computed from the real frame geometries, which include the window
// decorations.
void AboutTest::TheDialogIsCentredOverTheMainWindow() {
    QFETCH(QRect, mainGeometry);
    QFETCH(bool, leftAtZero);
    QFETCH(bool, topAtZero);
    mainWindow_->setGeometry(mainGeometry);
    WhileOpen([&](TAbout& dialog) {
        const QRect mainFrame = mainWindow_->frameGeometry();
        const QRect dialogFrame = dialog.frameGeometry();
        const QPoint centred(mainFrame.left() + (mainFrame.width() - dialogFrame.width()) / 2,
                             mainFrame.top() + (mainFrame.height() - dialogFrame.height()) / 2);
        QCOMPARE(dialogFrame.left(), leftAtZero ? 0 : centred.x());
        QCOMPARE(dialogFrame.top(), topAtZero ? 0 : centred.y());
        // Asserts that each row really does or does not need the clamp to zero, so each row tests
        // what its name says.
        QCOMPARE(centred.x() < 0, leftAtZero);
        QCOMPARE(centred.y() < 0, topAtZero);
    });
}

void AboutTest::ClosingReleasesTheDialogAfterItsModalRun() {
    QPointer<TAbout> opened;
    int rejections = 0;
    WhileOpen([&](TAbout& dialog) {
        opened = &dialog;
        connect(&dialog, &QDialog::rejected, this, [&rejections] { ++rejections; });
    });
    // Closing through the title bar rejects the dialog exactly once.
    QCOMPARE(rejections, 1);
    // Still alive after the modal run has ended: deletion waits for the posted DeferredDelete
    // event.
    QVERIFY2(opened != nullptr, "released by the event loop, not inside the modal run");
    QVERIFY(!opened->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(opened == nullptr);
    QVERIFY(about_ == nullptr);
}

// The first opening leaves the link underlined. The second, after deletion and after moving the
// main window, must start plain, with an arrow cursor, at the place AboutDialogPlace gives for the
// new frame, so nothing carries over from the first opening.
void AboutTest::EachOpeningGivesAFreshDialogWithAPlainLink() {
    WhileOpen([](TAbout& dialog) {
        QLabel* link = Component(dialog, "Label3");
        QTest::mouseMove(dialog.windowHandle(), CentreIn(dialog, *link));
        QVERIFY(link->font().underline());
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(about_ == nullptr);

    mainWindow_->move(500, 350);
    WhileOpen([this](TAbout& dialog) {
        QLabel* link = Component(dialog, "Label3");
        QVERIFY(!link->font().underline());
        QCOMPARE(link->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(dialog.frameGeometry().topLeft(),
                 AboutDialogPlace(mainWindow_->frameGeometry(), dialog.frameGeometry().size()));
    });
}

void AboutTest::TheLinkIsUnderlinedWithAHandWhileThePointerIsOverIt() {
    WhileOpen([](TAbout& dialog) {
        QLabel* link = Component(dialog, "Label3");
        QWindow* window = dialog.windowHandle();
        const QPoint overLink = CentreIn(dialog, *link);
        // A point three pixels inside the bottom-right corner, checked to lie off the link.
        const QPoint offLink(dialog.width() - 3, dialog.height() - 3);
        QVERIFY(!link->geometry().contains(offLink));
        // Two rounds show that the underline and the hand cursor turn on and off again each time
        // the pointer moves.
        for (int round = 0; round < 2; ++round) {
            QTest::mouseMove(window, offLink);
            QVERIFY(!link->font().underline());
            QCOMPARE(link->cursor().shape(), Qt::ArrowCursor);
            QTest::mouseMove(window, overLink);
            QVERIFY(link->font().underline());
            QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        }
        QTest::mouseMove(window, offLink);
        QVERIFY(!link->font().underline());
        QCOMPARE(link->cursor().shape(), Qt::ArrowCursor);
        // Apart from the underline, the link is drawn in the dialog's own text colour.
        QCOMPARE(link->palette().color(QPalette::WindowText),
                 dialog.palette().color(QPalette::WindowText));
    });
}

void AboutTest::ClickingTheLinkOpensTheSiteAndKeepsTheDialog() {
    DesktopRecorder desktop;
    // Sends https URLs opened through QDesktopServices to desktop.Open.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &desktop, "Open");
    // Declared after desktop, so the guard removes the handler before the local recorder is
    // destroyed.
    const auto restore =
        qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });
    const QUrl site(QStringLiteral("https://vombra.example/"));
    WhileOpen([&](TAbout& dialog) {
        QLabel* link = Component(dialog, "Label3");
        QWindow* window = dialog.windowHandle();
        const QPoint overLink = CentreIn(dialog, *link);
        QTest::mouseClick(window, Qt::LeftButton, {}, overLink);
        // One click opens the site exactly once and leaves the dialog up; the second click adds
        // exactly one more.
        QCOMPARE(desktop.opened, std::vector<QUrl>{site});
        QVERIFY(dialog.isVisible());
        QTest::mouseClick(window, Qt::LeftButton, {}, overLink);
        QCOMPARE(desktop.opened, (std::vector<QUrl>{site, site}));

        // Pressed on the link but released away from it: no click.
        QTest::mousePress(window, Qt::LeftButton, {}, overLink);
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(dialog.width() - 3, 3));
        QCOMPARE(desktop.opened.size(), std::size_t(2));
        QVERIFY(dialog.isVisible());
    });
}

void AboutTest::EscapeAndEnterDoNothing_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

// These keys must neither close the dialog nor finish it: it stays visible and remains the active
// modal widget, although a QDialog normally rejects itself on Escape.
void AboutTest::EscapeAndEnterDoNothing() {
    QFETCH(int, key);
    WhileOpen([key](TAbout& dialog) {
        QSignalSpy finished(&dialog, &QDialog::finished);
        QTest::keyClick(dialog.windowHandle(), Qt::Key(key));
        QVERIFY(dialog.isVisible());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(QApplication::activeModalWidget(), &dialog);
    });
}

// The application emits aboutToQuit once in its life: this runs last.
void AboutTest::TheApplicationReleasesADialogStillOpenWhenItEnds() {
    QPointer<TAbout> opened;
    bool wasOpen = false;
    // The outer timer fires in exec's loop and opens the dialog. The inner one, queued before
    // ShowAboutDialog starts the modal loop, fires inside that loop while the dialog is showing.
    QTimer::singleShot(0, this, [&] {
        QTimer::singleShot(0, this, [&] {
            opened = about_;
            wasOpen = opened != nullptr && opened->isVisible();
            // Unlike quit(), which first closes the windows, exit() ends every running loop,
            // the dialog's among them, and leaves the dialog open.
            QCoreApplication::exit(0);
        });
        ShowAboutDialog(mainWindow_.get(), about_);
    });
    // Runs the application's loop; it returns after exit(0) has ended the dialog's loop as well.
    QCoreApplication::exec();
    QVERIFY(wasOpen);
    // The dialog was still open when the loop ended, and it is gone once exec has returned.
    QVERIFY(opened.isNull());
}

}  // namespace vombra

// Creates the application object, with QApplication available for the widgets, and runs
// AboutTest's slots.
QTEST_MAIN(vombra::AboutTest)
#include "about_qtest.moc"
