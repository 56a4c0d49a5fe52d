#pragma once
// Move lists as text: reading a list of move tokens with comments, variations and a result
// into the GameRecord, writing the token list of a line back, and the spoken form of a
// Chinese move text.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/record.h"

namespace desk {

// Captions of the 记谱格式 menu, items 0..2.
std::string_view NotationCaption(int notation);
// The notations of move texts, as a record's notationFormat holds them.
enum class Notation { Chinese = 0, Wxf = 1, Iccs = 2 };
inline constexpr int kNotationKinds = 3;

// Reads move tokens in the record's notationFormat from text[pos..end) into the line that is
// written from writeIndex on, making each move on the reader board:
//   "{...}" a comment on the entry before writeIndex (entry 0 before the first move of the main
//   line; before the first move of a variation it goes to that first move); a "{" without "}"
//   takes the rest of the text;
//   "(...)" a variation of the last written ply, read on a copy of the board before that ply; a
//   "(" with no ply before it in its line is skipped up to its matching ")";
//   ")" ends this line; "*" and the results "1-0", "0-1", "1/2-1/2" set Result and end reading
//   at every level. Tokens that name no legal move are stored, and the board does not move;
//   such a ply keeps the token as its text in the notation read (see PlyWriteText).
//   A WXF token begins at a letter, "+", "-" or "=", or is a whole pawn text with an ordinal
//   digit in front ("2P.4", four or five pawns on a file); other characters are passed over.
//   Among WXF tokens, coordinates with a dash ("H2-E2") are read as coordinates.
// A line holds no ply past game ply 1000: later plies of it, and their alternatives, are left
// out and counted in record.readNotes.
// The last entry written in each line gets endOfLine. pos is left after what was read.
// Returns true when a result or "*" ended the reading.
bool ReadMoveText(GameRecord& record, std::string_view text, int& writeIndex, RulesBoard& board, size_t& pos,
                  size_t end);

// Reads a whole move list into a record that holds only its start position (the board is
// taken from the start FEN) and sets lineEndIndex; the cursor stays at 0.
void ReadMoveList(GameRecord& record, std::string_view text);

// The text a writer gives a ply in `notation` (0 Chinese, 1 WXF, 2 ICCS): the ply's own text;
// a ply read from a token that names no legal move may have none in WXF, and then gives its
// coordinates, which the WXF reader takes back. Empty when the ply has no such text.
std::string_view PlyWriteText(const PlyRecord& ply, int notation);

// The token list of the line that starts at `startIndex`: 1 for the main line (not enclosed),
// a block's first entry for a variation, which is enclosed in "(" ")" and followed by the
// lists of its further alternatives. Plies are written in `notation` (WXF by default), each
// comment as "{...}" after its ply, and each ply's alternatives after it.
std::string WriteMoveTokens(const GameRecord& record, int startIndex, int notation = 1);

// The Chinese move text as it is read aloud: digits and numerals become "1".."9", 仕 becomes
// 士 and 相 becomes 象.
std::string SpokenForm(std::string_view chinese);

}  // namespace desk
