// The words a screen reader gives a described cell and the status line.
#include "described_words.h"

std::string cellLabel(const DescribedControl& cell) {
    // Any content other than CellNought or CellCross reads as "empty"; row and column are spoken
    // as stored, with no offset added.
    const char* content = cell.content == CellNought ? "nought" : cell.content == CellCross ? "cross" : "empty";
    return "row " + std::to_string(cell.row) + ", column " + std::to_string(cell.column) + ", " + content;
}

std::string statusWords(const ScreenDescription& description) {
    std::string status;
    // A hidden tally becomes an empty string, which the loop skips.
    for (const char* part : {description.result, description.toMove,
                             description.tallyShown ? description.tallyWords : ""}) {
        // The null test must come first, as the second dereferences part.
        if (part == nullptr || *part == '\0') continue;
        if (!status.empty()) status += ". ";
        status += part;
    }
    return status;
}
