#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/largebuffer.h"

namespace vombra {

// An ordered list of byte strings, indexed from 0, that keeps duplicates and never sorts.
//
// The line file form: written, every line is followed by CR LF; read, CR LF, a lone LF and a
// lone CR each end a line, a final break adds no empty line, and a NUL byte ends the text
// (the line it is in still counts). FromText("a\rb\n\nc\0d") == ["a", "b", "", "c"].
//
// All lines of a list live in one text, so loading a large file costs one pass. The text is
// read whole into the list's own memory: what changes on the disk later (a file truncated or
// written over in place) never reaches the list. At() views into the text and is valid until
// the list is next changed.
class LineList {
public:
    int Count() const { return static_cast<int>(spans_.size()); }

    // Raise ListIndexError for an index outside 0..Count()-1.
    std::string Get(int index) const;
    std::string_view At(int index) const;

    void Append(std::string text);
    void Insert(int index, std::string text);  // 0..Count(); ListIndexError otherwise
    void Delete(int index);
    void Clear();

    // Replaces the lines with the file's; on failure (FileOpenError) the list is unchanged.
    // '\' and '/' both separate folders in the path.
    void LoadFromFile(const std::string& path);

    // Replaces the file whole with the lines, each followed by CR LF. The text goes to a
    // temporary file beside the target that is renamed over it, so a failed save leaves the
    // old file as it was. FileCreateError or StreamWriteError, both naming the target.
    void SaveToFile(const std::string& path) const;

    // Removes what saves of the file at path left behind when their process died before
    // the rename: regular files beside it named like it plus "." and six letters or digits
    // ("history.trv.a1B2c3", the form of every save so far). A temporary file that a running
    // save still holds, a folder, a link, the file itself and any other name stay. Nothing
    // is raised: a leftover that cannot be removed waits for the next time.
    static void RemoveSaveLeftovers(const std::string& path);

    static LineList FromText(std::string_view bytes);
    std::string ToText() const;

private:
    struct Span {
        std::size_t start;
        std::size_t length;
    };

    void CheckIndex(int index) const;
    void CutIntoLines();

    LargeBytes bytes_;
    std::vector<Span> spans_;
    std::size_t unusedBytes_ = 0;  // bytes of deleted lines still in the text
};

}  // namespace vombra
