#pragma once

#include <memory>

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>

class QMenu;

namespace vombra {

// The web browser control: a scroll area that lays out one HTML page and draws it itself
// (litehtml through a QPainter container of our own). It always has a document; writing a
// page replaces it at once, so the page is shown when WritePage returns.
//
// Pages are untrusted and nothing of them runs or loads: no script, no handler, no link, no
// image, style sheet, font or frame, from the network or from local files. The one thing a
// page can do is fold: an element whose onclick is exactly FOLD('<id>'), where FOLD is the name
// given to SetFoldingFunction, shows and hides the element with that id when it is clicked.
// Huge or deeply nested pages are cut to a bounded prefix, which says so at its end.
//
// The text can be selected as in a browser (drag, double-click for a word, triple-click for a
// paragraph, Shift+click, Ctrl+A), copied with Ctrl+C, and read by screen readers. The
// control carries a popup menu of its own, shown by whoever handles its right clicks.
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

    // Replaces the whole page with `html` and lays it out: the selection goes, the view is
    // scrolled to the top. The empty text is an empty page.
    void WritePage(const QString& html);

    // The name of the page's one script function that the view carries out natively.
    void SetFoldingFunction(const QString& name);

    // The text selected in the page, with a line break where blocks break; empty without a
    // selection.
    QString SelectedText() const;
    // The text of the whole page as it is shown (folded parts left out), in the same form.
    QString PageText() const;
    void SelectAll();

    // Where the element with this id is shown, in the viewport's coordinates; an empty
    // rectangle when there is no such element or it is not shown.
    QRect ElementRect(const QString& id) const;
    // Where the n-th (from 0) occurrence of the text is shown, in the viewport's coordinates;
    // an empty rectangle when it is not shown.
    QRect TextRect(const QString& text, int occurrence = 0) const;

    // The view's own popup menu (not owned); none by default.
    QMenu* PopupMenu() const;
    void SetPopupMenu(QMenu* menu);
};

}  // namespace vombra
