#include "page/pagetextmap_p.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>

#include <QTextBoundaryFinder>

#include <unicode/ubrk.h>

#include "page/pagecontainer_p.h"

namespace vombra {
namespace {

bool BreaksLines(litehtml::style_display display) {
    switch (display) {
        case litehtml::display_inline:
        case litehtml::display_inline_block:
        case litehtml::display_inline_text:
        case litehtml::display_inline_table:
            return false;
        default:
            return true;
    }
}

qreal Advance(const PageTextMap::Run& run, int length) {
    if (run.font == 0 || length <= 0) {
        return 0;
    }
    return PageFont::From(run.font).metrics.horizontalAdvance(run.text.left(length));
}

// [from, to) widened to whole characters as they are shown: half of a surrogate pair, or a
// letter without its combining marks, has no width of its own.
std::pair<int, int> WholeCharacters(const QString& text, int from, int to) {
    const int length = static_cast<int>(text.size());
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(from);
    if (!graphemes.isAtBoundary()) {
        from = static_cast<int>(graphemes.toPreviousBoundary());
    }
    graphemes.setPosition(to);
    if (!graphemes.isAtBoundary()) {
        to = static_cast<int>(graphemes.toNextBoundary());
    }
    return {from, to};
}

// Reads the text of a laid-out tree in document order, run by run: Walk() the tree, then
// Finish() for the text and its runs.
class TextBuilder {
public:
    using Run = PageTextMap::Run;

    void Walk(litehtml::element& root) {
        std::vector<Visit> stack{{&root, QPoint(0, 0), &root}};
        while (!stack.empty()) {
            const Visit visit = stack.back();
            stack.pop_back();
            litehtml::element& element = *visit.element;
            const litehtml::style_display display = element.get_display();
            if (element.is_comment() || display == litehtml::display_none) {
                continue;
            }
            const litehtml::position& position = element.get_position();
            const QPoint origin = PagePoint(static_cast<long long>(visit.origin.x()) + position.x,
                                            static_cast<long long>(visit.origin.y()) + position.y);
            if (display == litehtml::display_inline_text) {
                AddText(element, visit.block,
                        PageRect(origin.x(), origin.y(), position.width, position.height));
            } else if (element.is_break()) {
                // <br>: a run of its own, so that the line break can be selected like the text.
                EnterBlock(visit.block);
                Run run;
                run.element = &element;
                run.box = PageRect(origin.x(), origin.y(), 0, std::max(position.height, 1));
                AddBreak(std::move(run));
            } else {
                const litehtml::element* block = BreaksLines(display) ? &element : visit.block;
                for (int i = static_cast<int>(element.get_children_count()) - 1; i >= 0; --i) {
                    stack.push_back({element.get_child(i).get(), origin, block});
                }
            }
        }
    }

    // The text without a space or line breaks at its end, and the runs within it.
    std::pair<QString, std::vector<Run>> Finish() && {
        DropTrailingSpace();
        while (text_.endsWith(QLatin1Char('\n'))) {
            text_.chop(1);
        }
        const int length = static_cast<int>(text_.size());
        for (Run& run : runs_) {
            run.start = std::min(run.start, length);
            run.end = std::min(run.end, length);
        }
        return {std::move(text_), std::move(runs_)};
    }

private:
    struct Visit {
        litehtml::element* element;
        QPoint origin;  // of the parent's content box
        const litehtml::element* block;
    };

    // A text element: words, a space, or a line break that litehtml made of text.
    void AddText(litehtml::element& element, const litehtml::element* block, const QRect& box) {
        // litehtml skips the white space where a line wraps, at the end of one line or the
        // start of the next. Between two words of a block it still separates them.
        const bool wrapSpace = element.skip() && element.is_white_space() && block == lastBlock_;
        if (element.skip() && !wrapSpace) {
            return;
        }
        EnterBlock(block);
        Run run;
        run.element = &element;
        run.box = box;
        run.font = element.get_font();
        if (wrapSpace) {
            // Not drawn and without a place of its own: it stands, without width, right
            // after what comes before it.
            run.box = runs_.empty() ? QRect()
                                    : QRect(runs_.back().box.topRight() + QPoint(1, 0),
                                            QSize(0, runs_.back().box.height()));
            run.font = 0;
        }
        if (element.is_break()) {
            AddBreak(std::move(run));
            return;
        }
        run.start = static_cast<int>(text_.size());
        if (element.is_white_space()) {
            run.text = QStringLiteral(" ");
            if (!text_.isEmpty() && !text_.endsWith(QLatin1Char(' ')) &&
                !text_.endsWith(QLatin1Char('\n'))) {
                text_ += QLatin1Char(' ');
                pendingSpaceRun_ = static_cast<int>(runs_.size());
            }
        } else {
            litehtml::tstring words;
            element.get_text(words);
            run.text = QString::fromUtf8(words.data(), static_cast<qsizetype>(words.size()));
            text_ += run.text;
            pendingSpaceRun_ = -1;
        }
        run.end = static_cast<int>(text_.size());
        runs_.push_back(std::move(run));
    }

    // A line break of the page's own, after the space before it is dropped.
    void AddBreak(Run run) {
        DropTrailingSpace();
        run.text = QStringLiteral("\n");
        run.start = static_cast<int>(text_.size());
        text_ += QLatin1Char('\n');
        run.end = static_cast<int>(text_.size());
        runs_.push_back(std::move(run));
    }

    // Text of another block than the text before it starts on a line of its own.
    void EnterBlock(const litehtml::element* block) {
        if (block == lastBlock_) {
            return;
        }
        DropTrailingSpace();
        if (!text_.isEmpty() && !text_.endsWith(QLatin1Char('\n'))) {
            text_ += QLatin1Char('\n');
        }
        lastBlock_ = block;
    }

    // A shown space that a line break or the end makes trailing is not part of the text.
    void DropTrailingSpace() {
        if (pendingSpaceRun_ >= 0) {
            text_.chop(1);
            runs_[pendingSpaceRun_].end = runs_[pendingSpaceRun_].start;
            pendingSpaceRun_ = -1;
        }
    }

    QString text_;
    std::vector<Run> runs_;
    const litehtml::element* lastBlock_ = nullptr;
    int pendingSpaceRun_ = -1;
};

}  // namespace

void PageTextMap::Clear() {
    text_.clear();
    runs_.clear();
    runOfElement_.clear();
}

void PageTextMap::Build(const litehtml::element::ptr& root) {
    Clear();
    if (root == nullptr) {
        return;
    }
    TextBuilder builder;
    builder.Walk(*root);
    std::tie(text_, runs_) = std::move(builder).Finish();
    for (int i = 0; i < static_cast<int>(runs_.size()); ++i) {
        runOfElement_.emplace(runs_[i].element, i);
    }
}

const QString& PageTextMap::Text() const {
    return text_;
}

const std::vector<PageTextMap::Run>& PageTextMap::Runs() const {
    return runs_;
}

int PageTextMap::IndexAt(const QPoint& point, bool between) const {
    const Run* best = nullptr;
    long long bestDy = std::numeric_limits<long long>::max();
    long long bestDx = std::numeric_limits<long long>::max();
    for (const Run& run : runs_) {
        if (run.end == run.start && run.text != QLatin1String("\n")) {
            continue;
        }
        const auto distance = [](long long value, long long low, long long high) {
            return value < low ? low - value : value >= high ? value - high + 1 : 0;
        };
        const long long dy = distance(point.y(), run.box.top(), run.box.top() + run.box.height());
        const long long dx = distance(point.x(), run.box.left(), run.box.left() + run.box.width());
        if (dy < bestDy || (dy == bestDy && dx < bestDx)) {
            best = &run;
            bestDy = dy;
            bestDx = dx;
        }
    }
    return best == nullptr ? 0 : best->start + OffsetInRun(*best, point.x(), between);
}

int PageTextMap::CharacterAt(const QPoint& point) const {
    for (const Run& run : runs_) {
        if (run.end > run.start && run.text != QLatin1String("\n") && run.box.contains(point)) {
            return run.start + OffsetInRun(run, point.x(), false);
        }
    }
    return -1;
}

int PageTextMap::OffsetInRun(const Run& run, int pageX, bool between) const {
    const int length = run.end - run.start;
    if (length <= 0 || run.text == QLatin1String("\n")) {
        return 0;
    }
    const qreal x = static_cast<qreal>(pageX) - run.box.left();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, run.text);
    int previous = 0;
    qreal previousX = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0 && next <= length;
         next = graphemes.toNextBoundary()) {
        const qreal nextX = Advance(run, static_cast<int>(next));
        if (x < nextX) {
            if (!between) {
                return previous;
            }
            return x - previousX < nextX - x ? previous : static_cast<int>(next);
        }
        previous = static_cast<int>(next);
        previousX = nextX;
    }
    if (between) {
        return length;
    }
    // The last whole character.
    QTextBoundaryFinder last(QTextBoundaryFinder::Grapheme, run.text);
    last.setPosition(length);
    return std::max(static_cast<int>(last.toPreviousBoundary()), 0);
}

int PageTextMap::RunAt(int index) const {
    // The run holding the character at `index`, or the last one starting at or before it.
    const auto after =
        std::upper_bound(runs_.begin(), runs_.end(), index,
                         [](int value, const Run& run) { return value < run.start; });
    if (after == runs_.begin()) {
        return runs_.empty() ? -1 : 0;
    }
    return static_cast<int>(after - runs_.begin()) - 1;
}

int PageTextMap::IndexOf(const TextPoint& point) const {
    const auto found = runOfElement_.find(point.element);
    if (found == runOfElement_.end()) {
        return -1;
    }
    const Run& run = runs_[found->second];
    return std::min(run.start + point.offset, run.end);
}

TextPoint PageTextMap::PointOf(int index) const {
    const int at = RunAt(index);
    if (at < 0) {
        return {};
    }
    const Run& run = runs_[at];
    return {run.element, std::clamp(index - run.start, 0, run.end - run.start)};
}

QRect PageTextMap::RangeBox(const Run& run, int from, int to) const {
    const auto [first, last] = WholeCharacters(run.text, from, to);
    const auto left = static_cast<long long>(std::floor(Advance(run, first)));
    const auto right = static_cast<long long>(std::ceil(Advance(run, last)));
    return PageRect(run.box.left() + left, run.box.top(), std::max(right - left, 1LL),
                    run.box.height());
}

QRect PageTextMap::TextBox(int from, int to) const {
    QRect box;
    for (const Run& run : runs_) {
        if (run.end <= from || run.start >= to || run.text == QLatin1String("\n")) {
            continue;
        }
        box |=
            RangeBox(run, std::max(from, run.start) - run.start, std::min(to, run.end) - run.start);
    }
    return box;
}

std::pair<int, int> PageTextMap::WordAt(int index) const {
    if (text_.isEmpty()) {
        return {0, 0};
    }
    index = std::clamp(index, 0, static_cast<int>(text_.size()) - 1);
    // Words never cross a line break, and a page can be long: only the paragraph is segmented.
    const auto [first, last] = ParagraphAt(index);
    if (index >= last) {
        return {index, index + 1};  // the line break itself
    }
    // ICU knows the words of scripts written without spaces (Thai, Chinese, Japanese).
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> words(
        ubrk_open(UBRK_WORD, "", reinterpret_cast<const UChar*>(text_.utf16()) + first,
                  last - first, &status),
        &ubrk_close);
    if (U_FAILURE(status)) {
        return {index, index + 1};
    }
    const int end = ubrk_following(words.get(), index - first);
    const int start = ubrk_preceding(words.get(), end);
    return {first + start, first + end};
}

std::pair<int, int> PageTextMap::ParagraphAt(int index) const {
    index = std::clamp(index, 0, static_cast<int>(text_.size()));
    const int start =
        index == 0 ? 0 : static_cast<int>(text_.lastIndexOf(QLatin1Char('\n'), index - 1)) + 1;
    const qsizetype end = text_.indexOf(QLatin1Char('\n'), index);
    return {start, end < 0 ? static_cast<int>(text_.size()) : static_cast<int>(end)};
}

}  // namespace vombra
