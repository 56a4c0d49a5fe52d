#pragma once
// The source text of the endgame collection: one problem a line, five fields separated by tabs:
//   FEN <tab> move list of a "棋谱=" line <tab> result <tab> 出处 entries ("|" between) <tab> plies
// Lines that are empty or begin with "#" are comments. The text is UTF-8.
#include <string>
#include <string_view>
#include <vector>

#include "core/rules.h"

namespace endgame {

struct Problem {
    std::string fen;
    std::string moves;
    int result = 0;
    std::string source;
    int plies = 0;
    int line = 0;  // line number in the file it was read from
};

// Reads every problem of the file. False with an error text naming the line when the file
// cannot be read or a line is malformed; a missing file is no error and gives no problems (the
// error text stays empty).
bool ReadProblems(const std::string& path, std::vector<Problem>& problems, std::string& error);
bool ParseProblems(std::string_view text, std::vector<Problem>& problems, std::string& error);
std::string FormatProblem(const Problem& problem);

// Placement and side, the same for a position and its mirror image: two problems with the same
// key are duplicates.
std::string PositionKey(std::string_view fen);

// The category word of a position by red's attacking pieces (rooks, horses, cannons, pawns);
// empty when red has none of them.
std::string MaterialCategory(std::string_view fen);
// The category words in the order the category table lists them.
const std::vector<std::string>& CategoryWords();
// The category word that begins the first entry of a source text; empty when there is none.
std::string CategoryOf(std::string_view source);
// The first source entry of a problem: its category, its number within it and the mate length.
std::string DefaultSource(std::string_view category, int number, int plies);

// The move list of the moves played from the position, as the "棋谱=" line writes it (each ply
// as its four-character WXF text). Empty when a move is not legal.
std::string MoveListText(std::string_view fen, const std::vector<desk::Move>& moves);

// What replaying a solution through our rules found.
struct Replay {
    bool legalStart = false;  // kings and pieces on allowed points, red to move, no king in check
    int plies = 0;            // moves made before the first one that was not legal
    bool allLegal = false;
    bool endsInRedWin = false;  // the last move left black mated (or with no move)
    std::string error;
};
Replay CheckSolution(std::string_view fen, std::string_view moveList);

// Kings in their palaces, advisors and elephants on their points, pawns on allowed ranks, red to
// move, neither king attacked (the kings not facing each other on an open file).
bool LegalStart(std::string_view fen, std::string* why = nullptr);

// The 18 opponent labels of the level challenge, in roster order.
const std::vector<std::string>& OpponentLabels();
inline constexpr std::string_view SectionPrefix = "象棋路边摊:";

}  // namespace endgame
