#pragma once

#include <memory>
#include <utility>

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>

class QMenu;

namespace vombra {

class PageTextMap;

// The web browser control: a scroll area that lays out one HTML page and draws it itself
// (litehtml through a QPainter container of our own). Writing a page replaces the one shown at
// once; the new one is parsed and laid out when it is first painted or asked about (its text,
// selection or geometry), so that a page written over before that costs nothing.
//
// Pages are untrusted and nothing of them runs or loads: no script, no handler, no link, no
// image, style sheet, font or frame, from the network or from local files. The one thing a
// page can do is fold: an element whose onclick is exactly FOLD('<id>'), where FOLD is the name
// given to SetFoldingFunction, shows and hides the element with that id when it is clicked.
// Huge or deeply nested pages are cut to a bounded prefix, which says so at its end.
//
// The text can be selected as in a browser (drag, double-click for a word, triple-click for a
// paragraph, Shift+click, Ctrl+A), copied with Ctrl+C, and read by screen readers once the
// application has installed the pane's accessibility (webbrowseraccessible.h). The control
// carries a popup menu of its own, shown by whoever handles its right clicks.
//
// Typical use:
//     view->SetFoldingFunction("pod_cat");
//     view->WritePage(html);
//     QString word = view->SelectedText();
class TWebBrowser : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TWebBrowser(QWidget* parent = nullptr);
    ~TWebBrowser() override;

    // Replaces the whole page with `html`: the selection goes, the view is scrolled to the top.
    // The empty text is an empty page.
    void WritePage(const QString& html);

    // The most characters of a page's text that a view lays out: a longer page is cut there.
    static int MostCharactersLaidOut();

    // The name of the page's one script function that the view carries out natively.
    void SetFoldingFunction(const QString& name);

    // The text selected in the page, with a line break where blocks break; empty without a
    // selection.
    QString SelectedText() const;
    // The text of the whole page as it is shown (folded parts left out), in the same form.
    QString PageText() const;
    void SelectAll();
    // The selection as the range [first, second) of PageText(); empty without a selection.
    std::pair<int, int> SelectionRange() const;
    // Selects PageText() from `anchor` to `focus` (either way round).
    void Select(int anchor, int focus);

    // The view's own popup menu (not owned); none by default.
    QMenu* PopupMenu() const;
    void SetPopupMenu(QMenu* menu);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class WebBrowserAccessible;
    struct Page;

    // Where characters [from, to) of PageText() are shown, in the viewport's coordinates.
    QRect RangeRect(int from, int to) const;
    // The offset of the character shown at a point of the viewport; -1 where there is none.
    int CharacterAt(const QPoint& viewportPoint) const;
    // Where the selection ends as it was made: the caret (0 without a selection).
    int CaretOffset() const;
    void ScrollToRange(int from, int to);

    void CopySelection() const;
    QPoint ScrollOffset() const;
    QPoint PagePoint(const QPoint& viewportPoint) const;
    // Parses the page written last, if it waits, and lays it out. What the view shows does not
    // change by it, so queries may call it.
    void Prepare() const;
    // The text map of the page as it is shown, parsed and laid out.
    const PageTextMap& TextMap() const;
    // Lays the page out for the viewport's width, unless it is laid out for it already.
    void LayOut() const;
    void ReLayOut();
    void UpdateScrollBars() const;
    void Fold(const QString& id);
    // Carries out the folding calls of the element clicked and its ancestors; false if none.
    bool FoldAt(const QPoint& pagePoint, const QPoint& viewportPoint);
    void UpdateCursor(const QPoint& viewportPoint);
    void NotifyTextChanged(const QString& before);
    void NotifySelectionChanged();

    std::unique_ptr<Page> page_;
};

}  // namespace vombra
