#pragma once
// The part of the rules library's board (desk::RulesBoard) that the position key reads, so that
// the book table needs nothing of that library. The board is read as bytes at these offsets;
// the book tests check them against the struct.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace desk {
struct RulesBoard;
}

namespace booktable {

// int32_t: the side to move, 0 red, 1 black.
inline constexpr std::size_t kBoardSideOffset = 0;
// uint8_t[256]: the PieceNumber on each square, 16 x 16 with the board at files 3..11, rows 3..12.
inline constexpr std::size_t kBoardSquaresOffset = 4;
inline constexpr std::size_t kBoardSquareCount = 256;

inline const unsigned char* BoardBytes(const desk::RulesBoard& board) {
    return reinterpret_cast<const unsigned char*>(&board);
}

inline std::int32_t BoardSide(const desk::RulesBoard& board) {
    std::int32_t side;
    std::memcpy(&side, BoardBytes(board) + kBoardSideOffset, sizeof side);
    return side;
}

// The PieceNumber on a square (0..255).
inline int BoardSquare(const desk::RulesBoard& board, int square) {
    return BoardBytes(board)[kBoardSquaresOffset + static_cast<std::size_t>(square)];
}

}  // namespace booktable
