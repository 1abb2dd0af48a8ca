#pragma once

// The page library's own: included by the library and the entry pane (toolkit/webbrowser*)
// alone (and their tests).

#include <unordered_map>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QString>

#include <litehtml.h>

namespace vombra {

// A place in the text of a laid-out page that outlives a new layout of the same document: the
// text element and the offset inside its text.
struct TextPoint {
    const litehtml::element* element = nullptr;
    int offset = 0;

    bool operator==(const TextPoint& other) const = default;
};

// The text of a laid-out page as it is shown: the words in document order, one space where
// space is shown or a line wraps at a space, a line break where blocks break or a <br> stands,
// and nothing of what is hidden. It maps points of the page to places in that text and back.
// Indexes count UTF-16 code units, as QString and Qt's text widgets do.
class PageTextMap {
public:
    // One text element of the page as laid out, in document coordinates.
    struct Run {
        const litehtml::element* element = nullptr;
        QString text;
        QRect box;
        litehtml::uint_ptr font = 0;
        // The run's part of Text(): [start, end); empty for a space that is not shown. A space
        // where a line wraps has no font and a box of no width after the text before it.
        int start = 0;
        int end = 0;
    };

    // Reads the text of the laid-out tree under `root`.
    void Build(const litehtml::element::ptr& root);
    void Clear();

    const QString& Text() const;
    const std::vector<Run>& Runs() const;

    // The place in Text() nearest to a point of the page: between characters when `between`,
    // otherwise the character under the point.
    int IndexAt(const QPoint& point, bool between = true) const;
    // The index of the character shown under a point, or -1 where no text is shown.
    int CharacterAt(const QPoint& point) const;
    // The text index of a place, or -1 when the place is not shown.
    int IndexOf(const TextPoint& point) const;
    TextPoint PointOf(int index) const;

    // The horizontal extent of characters [from, to) of a run, in document coordinates. A
    // range that begins or ends inside a character made of several code units (a surrogate
    // pair, a letter and its marks) covers that whole character.
    QRect RangeBox(const Run& run, int from, int to) const;
    // Where characters [from, to) of Text() are shown; empty when nowhere.
    QRect TextBox(int from, int to) const;

    // The word around an index (ICU word boundaries) and the paragraph (between line breaks).
    std::pair<int, int> WordAt(int index) const;
    std::pair<int, int> ParagraphAt(int index) const;

private:
    int RunAt(int index) const;
    // The offset in a run's text nearest to a horizontal place of the page (between
    // characters), or of the character there.
    int OffsetInRun(const Run& run, int pageX, bool between) const;

    QString text_;
    std::vector<Run> runs_;
    std::unordered_map<const litehtml::element*, int> runOfElement_;
};

}  // namespace vombra
