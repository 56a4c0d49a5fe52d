/*
 * Generates random but legal games from the standard start and writes them as PGN record files.
 * RandomGame plays moves chosen by the given generator. PgnText replays those moves on a fresh
 * board to spell each one in the chosen notation. WriteRandomGames drives both from one seeded
 * generator, so the order of its draws fixes every file it writes.
 */
#include "game_generator.h"

#include <cstdio>
#include <fstream>

#include "core/gbk.h"

namespace fs = std::filesystem;

namespace bookgen {

namespace {
constexpr const char* kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";
constexpr const char* kResults[] = {"*", "1-0", "1/2-1/2", "0-1"};
}  // namespace

std::vector<desk::Move> RandomGame(std::mt19937_64& rng, int plies) {
    for (;;) {
        desk::RulesBoard board;
        desk::CchessFen2Board(board, kStart);
        std::vector<desk::Move> moves;
        desk::Move buffer[desk::kMaxLegalMoves];
        while (static_cast<int>(moves.size()) < plies) {
            const int count = desk::CchessGenMoves(board, buffer);
            if (count == 0) break;
            const desk::Move move = buffer[rng() % static_cast<uint64_t>(count)];
            uint32_t status = 0;
            if (desk::CchessTryMove(board, status, move) == 0) break;
            desk::CchessSetIrrev(board);
            moves.push_back(move);
        }
        // A game cut short by a position with no legal or accepted move is dropped, and a new game
        // is played from the start.
        if (static_cast<int>(moves.size()) == plies) return moves;
    }
}

std::string PgnText(const std::vector<desk::Move>& moves, int result, int format) {
    std::string text = "[Game \"Chinese Chess\"]\r\n[Event \"随机对局\"]\r\n[Red \"红方\"]\r\n[Black \"黑方\"]\r\n";
    text += "[Result \"" + std::string(kResults[result]) + "\"]\r\n";
    if (format == 1) text += "[Format \"WXF\"]\r\n";
    if (format == 2) text += "[Format \"ICCS\"]\r\n";
    desk::RulesBoard board;
    desk::CchessFen2Board(board, kStart);
    for (size_t i = 0; i < moves.size(); ++i) {
        // Each ply is spelled from the position before it, so the board is advanced only after its
        // text has been taken.
        const desk::PlyTexts t = desk::NewPlyTexts(moves[i], board);
        const std::string& move = format == 1 ? t.wxf : format == 2 ? t.iccs : t.chinese;
        if (i % 2 == 0) {
            char number[16];
            // Red's plies open a line with a right-aligned move number, as in "  1. ", and black's
            // plies close it with CR LF. When the move count is odd, the last line is closed
            // below.
            std::snprintf(number, sizeof number, "%3d. ", static_cast<int>(i / 2 + 1));
            text += number + move;
        } else {
            text += " " + move + "\r\n";
        }
        uint32_t status = 0;
        desk::CchessTryMove(board, status, moves[i]);
        desk::CchessSetIrrev(board);
    }
    if (moves.size() % 2 == 1) text += "\r\n";
    text += ' ';
    text += kResults[result];
    text += "\r\n";
    return text;
}

GeneratedFolder WriteRandomGames(const fs::path& folder, int count, int plies, uint64_t seed, int perFolder,
                                 int unknownEvery) {
    std::mt19937_64 rng(seed);
    GeneratedFolder made;
    for (int i = 0; i < count; ++i) {
        const fs::path dir = folder / ("part" + std::to_string(i / perFolder));
        if (i % perFolder == 0) fs::create_directories(dir);
        const std::vector<desk::Move> moves = RandomGame(rng, plies);
        const int result =
            unknownEvery > 0 && i % unknownEvery == unknownEvery - 1 ? 0 : static_cast<int>(rng() % 3) + 1;
        const int format = static_cast<int>(rng() % 3);
        char name[32];
        std::snprintf(name, sizeof name, "game%05d.pgn", i);
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        const std::string bytes = desk::Utf8ToGbk(PgnText(moves, result, format));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ++made.files;
        made.plies += plies;
    }
    return made;
}

}  // namespace bookgen
