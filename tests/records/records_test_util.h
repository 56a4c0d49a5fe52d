#pragma once
// Records built from move lists, and a canonical description of a record's tree, for comparing
// a record with what comes back from a file format.
#include <string>
#include <string_view>

#include "core/notation_io.h"
#include "core/record.h"
#include "records/record_files_text.h"

namespace recordtest {

// A record with a fixed header whose plies come from a WXF move list ("C2.5{c}H8+7(C8.5)...").
inline desk::GameRecord MakeRecord(std::string_view wxfMoves, std::string_view fen = {}) {
    desk::GameRecord r;
    desk::ResetRecordFields(r, true, desk::RecordDefaults{});
    r.Event = "测试赛";
    r.Round = "3";
    r.Date = "2026-01-02";
    r.Site = "北京";
    r.RedTeam = "红队";
    r.Red = "甲";
    r.BlackTeam = "黑队";
    r.Black = "乙";
    r.Result = desk::GameResult::RedWins;
    r.Explainer = "讲者";
    r.Producer = "作者";
    if (!fen.empty()) {
        r.standardStart = false;
        r.plies.Edit(0).fen = fen;
        desk::CchessFen2Board(r.board, fen);
        r.startRound = r.roundCounter = static_cast<int16_t>(desk::RoundOfFen(fen));
        r.startSide = desk::SideToMove(r.board);
    }
    r.notationFormat = 1;
    desk::ReadMoveList(r, wxfMoves);
    r.notationFormat = 0;
    return r;
}

// The start comment and the whole tree as ICCS tokens with comments and alternatives.
inline std::string Tree(const desk::GameRecord& r) {
    return "{" + r.plies[0].comment + "}" + desk::WriteMoveTokens(r, 1, 2);
}

inline std::string Header(const desk::GameRecord& r) {
    return r.Event + "|" + r.Round + "|" + r.Date + "|" + r.Site + "|" + r.RedTeam + "|" + r.Red + "|" + r.BlackTeam +
           "|" + r.Black + "|" + std::to_string(desk::GameResultCode(r.Result)) + "|" + r.Explainer + "|" + r.Producer;
}

// A fresh record as the file handling hands it to a reader.
inline desk::GameRecord Fresh(const std::string& path = {}) {
    desk::GameRecord r;
    desk::ResetRecordFields(r, true, desk::RecordDefaults{});
    r.filePath = path;
    return r;
}

inline std::string Join(const std::vector<std::string>& lines, std::string_view sep = "\r\n") {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += sep;
        out += lines[i];
    }
    return out;
}

// Every ply of the main line is a legal move from the start position.
inline bool MainLineLegal(const desk::GameRecord& r, std::string* why = nullptr) {
    desk::RulesBoard board{};
    desk::CchessFen2Board(board, r.plies[0].fen);
    for (int i = 1; i <= r.lineEndIndex; ++i) {
        uint32_t status = 0;
        if (desk::CchessTryMove(board, status, r.plies[i].move) == 0) {
            if (why) *why = "ply " + std::to_string(i) + " " + r.plies[i].iccs.str();
            return false;
        }
    }
    return true;
}

}  // namespace recordtest
