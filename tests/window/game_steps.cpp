// A player's steps through the game's real window: the input, and the screens it waits for.
#include "game_steps.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<int, int>>;

// Where the setup and game pictures differ from each other and from the
// welcome picture, away from every button, cell and frame.
const Points kSetupPoints = {{20, 150}, {40, 270}, {40, 400}};
const Points kGamePoints = {{20, 150}, {150, 110}, {250, 320}};

bool showsAt(const Picture& shot, const Picture& picture, const Points& points) {
    if (shot.width < picture.width || shot.height < picture.height) return false;
    for (auto [x, y] : points)
        if (shot.at(x, y) != picture.at(x, y)) return false;
    return true;
}

}  // namespace

bool circleIn(const Picture& shot, int cell) {
    const layout::Point p = layout::circleTop(cell);
    const uint32_t top = shot.at(p.x, p.y);
    return top == layout::kGreen || top == layout::kMaskedGreen;
}

bool crossIn(const Picture& shot, int cell) {
    const layout::Point p = layout::crossStart(cell);
    const uint32_t corner = shot.at(p.x, p.y);
    return corner == layout::kRed || corner == layout::kMaskedRed;
}

std::string readBoard(const Picture& shot) {
    if (shot.width < layout::kWidth || shot.height < layout::kHeight) return "(no window)";
    std::string board;
    for (int cell = 0; cell < 9; ++cell) {
        const bool circle = circleIn(shot, cell);
        const bool cross = crossIn(shot, cell);
        board += circle && cross ? '?' : circle ? 'O' : cross ? 'X' : '.';
    }
    return board;
}

bool showsBanner(const Picture& shot) {
    if (shot.width < layout::kWidth || shot.height < layout::kHeight) return false;
    for (int y = 200; y < 270; ++y)
        for (int x = 0; x < layout::kWidth; ++x)
            if (shot.at(x, y) == layout::kMagenta) return true;
    return false;
}

bool ScreenPictures::read(const std::string& sourceDir) {
    return readPng(sourceDir + "/source/mode.png", setup) &&
           readPng(sourceDir + "/source/main_page.png", game);
}

Player::Player(XServer& server, Window window) : server(server), window(window) {
    Display* display = server.display();
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rootX, &rootY,
                          &child);
}

void Player::moveTo(int x, int y) { server.moveRoot(rootX + x, rootY + y); }

void Player::clickAt(int x, int y) {
    moveTo(x, y);
    server.click(1);
}

bool reachSetupScreen(Player& player, const ScreenPictures& pictures) {
    player.moveTo(100, 100);
    if (!player.waitFor([](const Picture& s) { return s.width > 0 && !s.allBlack(); }))
        return player.fail("the welcome picture");
    player.moveTo(300, 200);
    if (!player.waitFor([&](const Picture& s) { return showsAt(s, pictures.setup, kSetupPoints); }))
        return player.fail("the setup screen");
    return true;
}

bool startGame(Player& player, const ScreenPictures& pictures,
               std::initializer_list<layout::Rect> options) {
    for (const layout::Rect& option : options) player.clickAt(option.centreX(), option.centreY());
    player.clickAt(layout::kStart.centreX(), layout::kStart.centreY());
    player.moveTo(layout::kRest.x, layout::kRest.y);
    if (!player.waitFor([&](const Picture& s) { return showsAt(s, pictures.game, kGamePoints); }))
        return player.fail("the game screen");
    return true;
}

bool playToGameOver(Player& player) {
    for (const layout::Rect& cell : layout::kCells) player.clickAt(cell.centreX(), cell.centreY());
    player.moveTo(layout::kRest.x, layout::kRest.y);
    if (!player.waitFor(showsBanner)) return player.fail("the result banner");
    return true;
}

// --- The rules, for the player's side -----------------------------------------

namespace {

constexpr int kLines[8][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6},
                              {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {2, 4, 6}};

}  // namespace

// 'O' or 'X' for a line of three, 'T' for a full board without one, '.' while open.
char outcomeOf(const std::string& board) {
    for (char mark : {'O', 'X'})
        for (const auto& line : kLines)
            if (board[line[0]] == mark && board[line[1]] == mark && board[line[2]] == mark)
                return mark;
    return board.find('.') == std::string::npos ? 'T' : '.';
}

char otherMark(char mark) { return mark == 'O' ? 'X' : 'O'; }

// The first empty cell where mark would complete a line; -1 if none.
int completingCell(const std::string& board, char mark) {
    for (int cell = 0; cell < 9; ++cell) {
        if (board[cell] != '.') continue;
        std::string trial = board;
        trial[cell] = mark;
        if (outcomeOf(trial) == mark) return cell;
    }
    return -1;
}

// Takes a win, else blocks, else the centre, the corners, the edges.
int soundMove(const std::string& board, char human) {
    for (char mark : {human, otherMark(human)}) {
        const int cell = completingCell(board, mark);
        if (cell >= 0) return cell;
    }
    for (int cell : {4, 0, 2, 6, 8, 1, 3, 5, 7})
        if (board[cell] == '.') return cell;
    return -1;
}

// The lowest empty cell that neither completes the player's line nor blocks
// the computer's; the lowest empty cell when every cell does one of them.
int carelessMove(const std::string& board, char human) {
    int lowest = -1;
    for (int cell = 0; cell < 9; ++cell) {
        if (board[cell] != '.') continue;
        if (lowest < 0) lowest = cell;
        std::string mine = board, theirs = board;
        mine[cell] = human;
        theirs[cell] = otherMark(human);
        if (outcomeOf(mine) != human && outcomeOf(theirs) != otherMark(human)) return cell;
    }
    return lowest;
}

int marksOn(const std::string& board) {
    return static_cast<int>(
        std::count_if(board.begin(), board.end(), [](char c) { return c != '.'; }));
}

