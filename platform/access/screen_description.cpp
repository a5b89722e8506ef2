// Which screen descriptions to pass on, and the words for a cell and the status line.
#include "access/screen_description.h"

#include <cstring>

namespace {

// Field by field; the words are compared where they are kept, since the game
// names things with the same strings every time.
bool sameDescription(const ScreenDescription& a, const ScreenDescription& b) {
    // The counts must match here, because the loop below indexes both arrays by a's count alone.
    // result and toMove are compared by address, so equal words held elsewhere count as a change
    // and merely pass once more.
    if (a.screen != b.screen || a.controlCount != b.controlCount || a.result != b.result ||
        a.tallyShown != b.tallyShown || std::strcmp(a.tallyWords, b.tallyWords) != 0 ||
        a.toMove != b.toMove || a.newGame != b.newGame || a.computerMoveDue != b.computerMoveDue ||
        std::strcmp(a.announcement, b.announcement) != 0)
        return false;
    for (int i = 0; i < describedCount(a); ++i) {
        const DescribedControl& p = a.controls[i];
        const DescribedControl& q = b.controls[i];
        if (p.kind != q.kind || p.left != q.left || p.top != q.top || p.right != q.right ||
            p.bottom != q.bottom || p.name != q.name || p.group != q.group || p.chosen != q.chosen ||
            p.enabled != q.enabled || p.row != q.row || p.column != q.column || p.content != q.content)
            return false;
    }
    return true;
}

}  // namespace

// last_ keeps its announcement too, so the first silent description after an announced one differs
// from it and passes even if nothing else changed.
bool DescriptionFilter::passes(const ScreenDescription& description) {
    // described_ is tested first so that last_ is not compared before it has been filled. An
    // announcement passes even when repeated word for word.
    if (described_ && description.announcement[0] == '\0' && sameDescription(description, last_)) return false;
    last_ = description;
    described_ = true;
    return true;
}

// Loops over controls take their bound from here, so a count outside the array never becomes an
// index: -1 gives 0, and one above the maximum gives the maximum.
int describedCount(const ScreenDescription& description) {
    return description.controlCount < 0                      ? 0
           : description.controlCount > kMaxDescribedControls ? kMaxDescribedControls
                                                              : description.controlCount;
}

std::string controlName(const DescribedControl& control) {
    if (control.kind == ControlCell) return cellLabel(control);
    return control.name != nullptr ? control.name : "";
}

std::string cellLabel(const DescribedControl& cell) {
    const char* content = cell.content == CellNought ? "nought" : cell.content == CellCross ? "cross" : "empty";
    // An unnamed cell at row 1, column 2 holding a nought becomes "row 1, column 2, nought".
    const std::string place = cell.name != nullptr && *cell.name != '\0'
                                  ? std::string(cell.name)
                                  : "row " + std::to_string(cell.row) + ", column " + std::to_string(cell.column);
    return place + ", " + content;
}

std::string statusWords(const ScreenDescription& description) {
    std::string status;
    // A hidden tally becomes an empty string, which the loop skips as it does a null part.
    for (const char* part : {description.result, description.toMove,
                             description.tallyShown ? description.tallyWords : ""}) {
        if (part == nullptr || *part == '\0') continue;
        if (!status.empty()) status += ' ';
        status += part;
        // "You Win!" keeps its own mark, while "Your move" gains a full stop. part is not empty
        // here, so back() has a character to read.
        if (std::strchr(".!?", status.back()) == nullptr) status += '.';
    }
    return status;
}

DescriptionCopy copyOf(const ScreenDescription& description) {
    DescriptionCopy copy;
    copy.screen = description.screen;
    for (int k = 0; k < describedCount(description); ++k) {
        ControlCopy control;
        control.control = description.controls[k];
        control.name = controlName(control.control);
        control.group = control.control.group != nullptr ? control.control.group : "";
        // Cleared only after controlName and the group copy have read them; the copy then holds no
        // pointer to the game's strings.
        control.control.name = control.control.group = "";
        copy.controls.push_back(std::move(control));
    }
    copy.status = statusWords(description);
    return copy;
}

bool sameControls(const DescriptionCopy& a, const DescriptionCopy& b) {
    // Equal sizes let the loop below index both lists. Serials left at their default 0 compare
    // equal, leaving the screen and the kinds to decide.
    if (a.serial != b.serial || a.screen != b.screen || a.controls.size() != b.controls.size()) return false;
    for (size_t k = 0; k < a.controls.size(); ++k)
        if (a.controls[k].control.kind != b.controls[k].control.kind) return false;
    return true;
}
