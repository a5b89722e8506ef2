// Layout checks on the screen pictures in source/: size, button faces, board grid and tally captions.
//
// Run from the repository root; the pictures are read by the relative paths the game uses, with the
// tests' PNG reader, transparent parts over black as the game shows them.
// Rectangles are left, top, right, bottom in window pixels, all four edges inclusive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "layout.h"
#include "picture_file.h"

namespace {

using namespace layout;

// Each picture is decoded once per run and shared by all rows that look at it.
const Picture& picture(const std::string& name) {
    static std::map<std::string, Picture> cache;
    auto found = cache.find(name);
    if (found == cache.end()) {
        Picture decoded;
        if (!readPng("source/" + name + ".png", decoded)) decoded = Picture();
        found = cache.emplace(name, decoded).first;
    }
    return found->second;
}

// A colour as RRGGBB.
std::string hex(uint32_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF,
                  (colour >> 16) & 0xFF);
    return text;
}

// Fetches a full-size picture or fails the calling test.
#define LOAD_PICTURE(var, name)                                                               \
    const Picture& var = picture(name);                                                       \
    ASSERT_EQ(var.width, kWidth) << "source/" << (name) << ".png missing or not 574 wide";    \
    ASSERT_EQ(var.height, kHeight) << "source/" << (name) << ".png missing or not 468 high"

// Rows of the tables below are named, in test names and in failure messages, by their name field.
template <typename Row>
std::string rowName(const testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

template <typename Row, typename = decltype(std::declval<const Row&>().name)>
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.name;
}

// --- every picture covers the window exactly ---

struct PictureRow {
    std::string name;
};

class PictureSize : public testing::TestWithParam<PictureRow> {};

TEST_P(PictureSize, Is574By468) {
    const Picture& p = picture(GetParam().name);
    EXPECT_EQ(p.width, kWidth);
    EXPECT_EQ(p.height, kHeight);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureSize,
                         testing::Values(PictureRow{"wel"}, PictureRow{"mode"}, PictureRow{"main_page"}),
                         rowName<PictureRow>);

// --- button faces fill their rectangles and stand out from a plain 1-px ring ---

struct ButtonRow {
    std::string name;
    std::string picture;
    Rect rect;
};

class ButtonFace : public testing::TestWithParam<ButtonRow> {};

// The game outlines a button on its edge pixels, frames a chosen option on the ring just outside,
// and outlines resting buttons in the colour it reads at (left + 1, top + 1).
TEST_P(ButtonFace, EdgesDifferFromPlainRingAndCornerSampleMatchesEdge) {
    const ButtonRow& row = GetParam();
    LOAD_PICTURE(p, row.picture);
    const Rect& r = row.rect;

    struct Pair {
        int x, y, outX, outY;
    };
    std::vector<Pair> pairs;
    for (int x = r.left; x <= r.right; ++x) {
        pairs.push_back({x, r.top, x, r.top - 1});
        pairs.push_back({x, r.bottom, x, r.bottom + 1});
    }
    for (int y = r.top; y <= r.bottom; ++y) {
        pairs.push_back({r.left, y, r.left - 1, y});
        pairs.push_back({r.right, y, r.right + 1, y});
    }

    const uint32_t ring = p.at(pairs[0].outX, pairs[0].outY);
    int sameAsRing = 0;
    int unevenRing = 0;
    for (const Pair& pair : pairs) {
        if (p.at(pair.x, pair.y) == p.at(pair.outX, pair.outY)) ++sameAsRing;
        if (p.at(pair.outX, pair.outY) != ring) ++unevenRing;
    }
    EXPECT_EQ(sameAsRing, 0) << row.name << ": edge pixels that match the pixel just outside them";
    EXPECT_EQ(unevenRing, 0) << row.name << ": ring pixels that differ from the ring colour " << hex(ring);
    EXPECT_EQ(hex(p.at(r.left + 1, r.top + 1)), hex(p.at(r.left, r.top)))
        << row.name << ": the outline colour sampled at (left + 1, top + 1) is not the edge colour";
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ButtonFace,
    testing::Values(ButtonRow{"setup_easy", "mode", kEasy}, ButtonRow{"setup_hard", "mode", kHard},
                    ButtonRow{"setup_you_first", "mode", kYouFirst},
                    ButtonRow{"setup_computer_first", "mode", kComputerFirst},
                    ButtonRow{"setup_circle", "mode", kCircle}, ButtonRow{"setup_cross", "mode", kCross},
                    ButtonRow{"setup_close", "mode", kSetupClose}, ButtonRow{"setup_start", "mode", kStart},
                    ButtonRow{"game_back", "main_page", kBack},
                    ButtonRow{"game_close", "main_page", kGameClose},
                    ButtonRow{"game_restart", "main_page", kRestart},
                    ButtonRow{"game_next", "main_page", kNextGame}),
    rowName<ButtonRow>);

// --- the board: nine flat cells of one colour, grid lines in the gaps ---

struct CellRow {
    std::string name;
    Rect rect;
};

class BoardCell : public testing::TestWithParam<CellRow> {};

// The highlight the game masks over a hovered cell is (left + 7, top + 7, right - 7, bottom - 7);
// all of it must be the one colour of cell 0's centre.
TEST_P(BoardCell, InsideIsOneFlatColourSharedByAllCells) {
    const CellRow& row = GetParam();
    LOAD_PICTURE(p, "main_page");
    const uint32_t cellColour = p.at(kCells[0].centreX(), kCells[0].centreY());
    const Rect& r = row.rect;
    const Rect highlight = r.grown(-7);
    int off = 0;
    for (int y = highlight.top; y <= highlight.bottom; ++y)
        for (int x = highlight.left; x <= highlight.right; ++x)
            if (p.at(x, y) != cellColour) ++off;
    EXPECT_EQ(hex(p.at((r.left + r.right) / 2, (r.top + r.bottom) / 2)), hex(cellColour)) << row.name << " centre";
    EXPECT_EQ(off, 0) << row.name << ": pixels of the highlight area that are not the cell colour";
}

INSTANTIATE_TEST_SUITE_P(Board, BoardCell,
                         testing::Values(CellRow{"cell0", kCells[0]}, CellRow{"cell1", kCells[1]},
                                         CellRow{"cell2", kCells[2]}, CellRow{"cell3", kCells[3]},
                                         CellRow{"cell4", kCells[4]}, CellRow{"cell5", kCells[5]},
                                         CellRow{"cell6", kCells[6]}, CellRow{"cell7", kCells[7]},
                                         CellRow{"cell8", kCells[8]}),
                         rowName<CellRow>);

struct GridRow {
    std::string name;
    int x, y;
};

class GridLine : public testing::TestWithParam<GridRow> {};

TEST_P(GridLine, DiffersFromTheCells) {
    const GridRow& row = GetParam();
    LOAD_PICTURE(p, "main_page");
    const uint32_t cellColour = p.at(kCells[0].centreX(), kCells[0].centreY());
    EXPECT_NE(hex(p.at(row.x, row.y)), hex(cellColour)) << row.name << " at (" << row.x << ", " << row.y << ")";
}

// The columns between two cells of a row, at the row's middle (x205_row0: x 205 in the top row),
// and the line between two rows, at each column's middle (y166_col0).
std::vector<GridRow> gridRows() {
    std::vector<GridRow> rows;
    for (int row = 0; row < 3; ++row) {
        const int y = kCells[3 * row].centreY();
        for (int column = 0; column < 2; ++column) {
            const Rect& left = kCells[3 * row + column];
            const Rect& right = kCells[3 * row + column + 1];
            for (int x : {left.right, right.left})
                rows.push_back({"x" + std::to_string(x) + "_row" + std::to_string(row), x, y});
        }
    }
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) {
            const Rect& cell = kCells[3 * row + column];
            rows.push_back({"y" + std::to_string(cell.bottom) + "_col" + std::to_string(column),
                            cell.centreX(), cell.bottom});
        }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Board, GridLine, testing::ValuesIn(gridRows()),
    rowName<GridRow>);

// --- the tally: a caption left of each number area ---

struct TallyRow {
    std::string name;
    Rect rect;
};

class TallyCaption : public testing::TestWithParam<TallyRow> {};

// In the 40 columns that end 3 pixels left of the area, within the area's rows, some pixels
// must differ from the strip's most common colour: the lettering of the caption.
TEST_P(TallyCaption, StandsLeftOfTheArea) {
    const TallyRow& row = GetParam();
    LOAD_PICTURE(p, "main_page");
    const Rect& r = row.rect;
    std::map<uint32_t, int> counts;
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left - 43; x <= r.left - 3; ++x) ++counts[p.at(x, y)];
    int total = 0;
    int mostCommon = 0;
    for (const auto& entry : counts) {
        total += entry.second;
        if (entry.second > mostCommon) mostCommon = entry.second;
    }
    EXPECT_GE(total - mostCommon, 30) << row.name << ": too few caption pixels left of the area";
}

INSTANTIATE_TEST_SUITE_P(Tally, TallyCaption,
                         testing::Values(TallyRow{"wins", kWins}, TallyRow{"ties", kTies},
                                         TallyRow{"losses", kLosses}),
                         rowName<TallyRow>);

// --- the welcome picture ends with a line that says how to go on ---

// Its rows of text, top to bottom: the runs of rows where some pixel differs from the paper (the
// picture's top-left colour) in the middle 400 columns, away from the marks in the margins.
std::vector<std::pair<int, int>> textRows(const Picture& p, int fromRow) {
    const uint32_t paper = p.at(0, 0);
    std::vector<std::pair<int, int>> runs;
    for (int y = fromRow; y < kHeight; ++y) {
        bool ink = false;
        for (int x = 87; x < 487 && !ink; ++x) ink = p.at(x, y) != paper;
        if (!ink) continue;
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.push_back({y, y});
    }
    return runs;
}

// Below the board (which ends above row 370): the tagline, its second line, and a last line of
// lettering centred near the bottom edge, as wide as a sentence and clear of the edge.
TEST(WelcomePicture, EndsWithALineBelowTheTagline) {
    LOAD_PICTURE(p, "wel");
    const std::vector<std::pair<int, int>> rows = textRows(p, 370);
    ASSERT_EQ(rows.size(), 3u) << "expected three lines of text below the board";
    const auto [top, bottom] = rows.back();
    EXPECT_GE(top, 440) << "the last line starts too high";
    EXPECT_LE(bottom, kHeight - 4) << "the last line touches the bottom edge";
    const uint32_t paper = p.at(0, 0);
    int left = kWidth, right = -1;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (p.at(x, y) != paper) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GE(right - left, 250) << "the last line is too short to say how to go on";
    EXPECT_LE(std::abs((left + right) - (kWidth - 1)), 8) << "the last line is not centred";
}

}  // namespace
