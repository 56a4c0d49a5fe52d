/*
 * Turns an engine's search output into what the desk shows. ParseInfoLine reads the facts of one
 * "info" line, and SearchAnalysis::AddInfoLine turns those facts into one panel entry and a speed
 * text. AddInfoLine reads against the board, notation and legal-move count stored by Start, so
 * Start must come first for each search. Its currmove counter counts the moves reported at the
 * current depth and starts again when the depth grows. ParseBestmove and OfferOf read the chosen
 * move, and any draw or resign offer, from a "bestmove" line.
 */
#include "engine/analysis.h"

#include <algorithm>

#include "engine/text.h"

namespace desk {
namespace {

// The number right after the first occurrence of `keyword`, or nothing when it does not occur.
std::optional<int64_t> NumberAfter(std::string_view line, std::string_view keyword) {
    const size_t at = line.find(keyword);
    if (at == std::string_view::npos) return std::nullopt;
    // Every keyword passed in carries a space on each side, so a keyword inside a longer word is
    // not matched.
    return LeadingNumber(line.substr(at + keyword.size()));
}

// The clamp is done in 64 bits before narrowing, so a huge value such as 5000000000 becomes `high`
// instead of wrapping.
int Clamp(int64_t value, int low, int high) { return static_cast<int>(std::clamp<int64_t>(value, low, high)); }

}  // namespace

std::string MoveTextOn(const RulesBoard& board, Move move, int notation) {
    if (move == 0) return {};  // the engine's text was no move at all
    if (notation == kNotationIccs) return MoveToIccsDash(move);
    // The WXF text is taken on the board before the move, and the Chinese text is built from it
    // for the side to move.
    const WxfText wxf = CchessMove2File(move, board);
    if (notation == kNotationWxf) return UnpackWxf(wxf);
    return UnpackChinese(CchessFile2Chin(wxf, SideToMove(board)));
}

InfoFacts ParseInfoLine(std::string_view line) {
    InfoFacts f;
    if (size_t at = line.find(" currmove "); at != std::string_view::npos)
        f.currmove = std::string(line.substr(at + 10, 4));
    f.nps = NumberAfter(line, " nps ");
    f.nodes = NumberAfter(line, " nodes ");
    f.time = NumberAfter(line, " time ").value_or(0);
    if (auto d = NumberAfter(line, " depth ")) f.depth = Clamp(*d, -999, 999);
    if (size_t at = line.find(" score "); at != std::string_view::npos) {
        std::string_view rest = line.substr(at + 7);
        if (StartsWith(rest, "mate ")) {
            const int m = Clamp(LeadingNumber(rest.substr(5)), -32767, 32767);
            // A mate distance maps near ±10000, nearer mates scoring higher: "mate 3" gives 9997,
            // and "mate -2" gives -10000 - (-2) = -9998.
            f.score = m >= 0 ? 10000 - m : -10000 - m;
        } else {
            // UCI engines (and some UCCI ones) write "score cp N".
            if (StartsWith(rest, "cp ")) rest.remove_prefix(3);
            f.score = Clamp(LeadingNumber(rest), -32767, 32767);
        }
    }
    // This is everything up to the end of the line, trailing words included; AddInfoLine stops at
    // the first text that is not a move.
    if (size_t at = line.find(" pv "); at != std::string_view::npos) f.pv = std::string(line.substr(at + 4));
    f.message = line.find(" message ") != std::string_view::npos;
    return f;
}

std::optional<std::string> SpeedTextOf(const InfoFacts& f) {
    // A line with nps 0 yields an empty text, which clears the display rather than keeping it.
    if (f.nps) return *f.nps != 0 ? " 速度:" + std::to_string(*f.nps / 1000) + "K" : "";
    // Nodes per millisecond equal thousands per second: 2000000 nodes in 500 ms give "4000K". A
    // time under 1 returns empty to avoid dividing by zero.
    if (f.nodes) return f.time >= 1 ? " 速度:" + std::to_string(*f.nodes / f.time) + "K" : "";
    return std::nullopt;
}

std::string DepthColumn(int depth) {
    std::string d = std::to_string(depth);
    // Longer numbers are not cut: -5 becomes " -5", and 1234 stays "1234".
    return d.size() < 3 ? std::string(3 - d.size(), ' ') + d : d;
}

std::string ScoreColumn(int score) {
    if (score == 0) return "     (0)";
    const std::string s = std::to_string(score);
    // The padding is 5 - len for "(+N)" and 6 - len for "(N)", since the sign of a negative is in
    // s. 35 gives "   (+35)" and -120 gives "  (-120)", both eight wide.
    if (score > 0) return std::string(s.size() < 5 ? 5 - s.size() : 0, ' ') + "(+" + s + ")";
    return std::string(s.size() < 6 ? 6 - s.size() : 0, ' ') + "(" + s + ")";
}

void SearchAnalysis::Start(const RulesBoard& board, int notation) {
    board_ = board;
    notation_ = notation;
    Move moves[kMaxLegalMoves];
    // The moves themselves are not kept; the count is the denominator of "(n/total)".
    legalCount_ = CchessGenMoves(board_, moves);
    depth_ = 0;
    currmoveCounter_ = 0;
    speed_.clear();
    entries_.clear();
}

bool SearchAnalysis::AddInfoLine(std::string_view line) {
    const InfoFacts f = ParseInfoLine(line);
    std::string partA;
    if (f.currmove) {
        ++currmoveCounter_;
        const Move m = IccsToMove(*f.currmove);
        partA = "思考的深度:" + std::to_string(depth_) + " (" + std::to_string(currmoveCounter_) + "/" +
                std::to_string(legalCount_) + ") " + MoveTextOn(board_, m, notation_);
    }
    // A line with no speed facts leaves the previous text in place.
    if (auto speed = SpeedTextOf(f)) speed_ = *speed;

    std::string entry = partA;
    if (f.depth) {
        // A deeper report restarts the count, so the next currmove is 1 of the total again.
        if (depth_ < *f.depth) currmoveCounter_ = 0;
        depth_ = *f.depth;
        if (f.score) {
            std::string partB = DepthColumn(*f.depth) + ScoreColumn(*f.score);
            if (f.pv) {
                // The principal variation, each move in the chosen notation on the position it
                // is played from. Reading stops at the first text that is not a legal move, so
                // trailing words never turn into made-up moves.
                RulesBoard walk = board_;
                const std::string& pv = *f.pv;
                // Each ICCS move is four characters followed by a space separator, hence the
                // stride of 5.
                for (size_t at = 0; at < pv.size(); at += 5) {
                    const Move m = IccsToMove(std::string_view(pv).substr(at, 4));
                    if (m == 0) break;
                    // The text is made before CchessTryMove advances `walk`, because the notation
                    // is read on the position the move is played from.
                    const std::string text = MoveTextOn(walk, m, notation_);
                    uint32_t status = 0;
                    if (CchessTryMove(walk, status, m) == 0) break;
                    partB += " " + text;
                }
            }
            // A score reported at depth 0 or below adds no depth, score or variation part.
            if (depth_ > 0) entry = partA + "|" + partB;
        }
    }
    if (f.message) entry += "|" + std::string(line);
    if (entry.empty()) return false;
    // Strips the separator left when one part is empty, e.g. a message-only line that starts
    // "|info ...".
    if (entry.front() == '|') entry.erase(0, 1);
    if (!entry.empty() && entry.back() == '|') entry.pop_back();
    entries_.push_back(std::move(entry));
    return true;
}

Bestmove ParseBestmove(std::string_view line) {
    Bestmove b;
    if (!StartsWith(line, "bestmove ")) return b;
    // 9 is the length of "bestmove ".
    b.text = std::string(line.substr(9, 4));
    b.move = IccsToMove(b.text);
    b.offer = OfferOf(line);
    return b;
}

EngineOffer OfferOf(std::string_view line) {
    // A line ending " draw" is checked first, so it is reported as a draw, never as a resignation.
    if (EndsWith(line, " draw")) return EngineOffer::Draw;
    if (EndsWith(line, " resign")) return EngineOffer::Resign;
    return EngineOffer::None;
}

}  // namespace desk
