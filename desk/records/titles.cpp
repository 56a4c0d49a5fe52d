/*
 * Builds the record panel's title lines and the main window's caption from a record's header
 * fields; each function is independent and returns plain text.
 */
#include "records/titles.h"

#include "records/record_files_text.h"

namespace desk {

std::string EventTitle(const GameRecord& r) {
    if (r.Round.empty()) return r.Event;
    std::string title = r.Event;
    if (!r.Event.empty()) title += " ";
    long long round = LeadingInteger(r.Round);
    if (round > 32767) round = 32767;
    if (round < -32767) round = -32767;
    // A round that starts with a nonzero number is wrapped, e.g. "3" gives "第3轮"; one whose
    // leading value is 0, such as "决赛", is shown as written.
    title += round != 0 ? "第" + r.Round + "轮" : r.Round;
    return title;
}

std::string PlayersTitle(const GameRecord& r) {
    const bool redFirst = r.startSide == Side::Red;
    if (!r.Red.empty() && !r.Black.empty()) {
        std::string result;
        switch (r.Result) {
        // The word states red's result, and its prefix whether red moved first: red winning a game
        // that black began reads " (后胜) ".
        case GameResult::RedWins: result = redFirst ? " (先胜) " : " (后胜) "; break;
        case GameResult::Draw: result = redFirst ? " (先和) " : " (后和) "; break;
        case GameResult::BlackWins: result = redFirst ? " (先负) " : " (后负) "; break;
        default: result = " (对) "; break;
        }
        std::string title = r.RedTeam;
        if (!r.RedTeam.empty()) title += " ";
        title += r.Red + result + r.BlackTeam;
        if (!r.BlackTeam.empty()) title += " ";
        return title + r.Black;
    }
    // Without both names, only the side that began and, when known, red's result are shown, e.g.
    // "(着法：红先胜)".
    std::string outcome;
    if (r.Result == GameResult::Draw) outcome = "和";
    else if (r.Result == GameResult::RedWins) outcome = redFirst ? "胜" : "负";
    else if (r.Result == GameResult::BlackWins) outcome = redFirst ? "负" : "胜";
    return std::string("(着法：") + (redFirst ? "红先" : "黑先") + outcome + ")";
}

std::string DateSiteTitle(const GameRecord& r) {
    if (!r.Date.empty()) return "(" + r.Date + (r.Site.empty() ? ")" : " 弈于 " + r.Site + ")");
    return r.Site.empty() ? std::string() : "(弈于 " + r.Site + ")";
}

std::string WindowTitle(const GameRecord& r, std::string_view mainEngineName) {
    std::string name;
    if (!r.filePath.empty()) {
        // For "D:\games\a.pgn" the name is "a.pgn" and its upper-cased last four characters
        // ".PGN", so the caption starts "a - ".
        name = FileNameOfPath(r.filePath);
        const std::string extension = LastFourUpper(name);
        if (extension == ".HXC" || extension == ".PGN") name = FileNameLessExtension(name);
    } else if (mainEngineName != "ElephantEye") {
        name = std::string(mainEngineName);
    }
    std::string caption;
    if (!name.empty()) caption = name + " - ";
    return caption + std::string(kProgramTitle) + " " + std::string(kProgramVersion) + " 版 ";
}

}  // namespace desk
