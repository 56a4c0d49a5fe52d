/*
 * Turns the option lines an engine reported into what the engine information view lists: entry
 * names, a kind label for each line, and a description for each name. OptionEntries splits the
 * '|'-joined store into name and line pairs. The view then asks OptionKindLabel about an entry's
 * whole line and OptionDescription about its name. The description table is searched in order with
 * lower-cased names, and unknown names get one fixed text. ProtocolCaption and SidesCaption fill
 * two plain fields of the same view.
 */
#include "engine/options.h"

#include <utility>

#include "engine/text.h"

namespace desk {
namespace {

// Keys must be lower-case because lookups lower-case the entry name first. A key may hold a space,
// as "clear hash" does, since entry names keep everything before " type".
const std::pair<const char*, const char*> kDescriptions[] = {
    {"usemillisec",
     "通知界面采用毫秒模式。建议引擎始终采用毫秒模式(即go指令的时间单位是“毫秒”)，并总是在ucciok前输出option "
     "usemillisec ... 的反馈信息。除非引擎不发送 option usemillisec ... "
     "的反馈信息，否则界面将自动使用毫秒模式，并向引擎发送 setoption usemillisec true 的指令。"},
    {"batch",
     "批处理模式，默认是关闭的；启用“批处理”模式时，引擎在思考状态下就不接收指令。批处理模式适合用重定向方式调试引擎"},
    {"debug", "调试模式，默认是关闭的，打开后引擎会输出更多的信息(info反馈)，以帮助调试；"},
    {"ponder",
     "是否使用后台思考的时间策略，默认是关闭的，设定该参数的目的仅仅是让引擎改变时间分配策略，而后台思考则仍然需要界面"
     "发出指令，参阅go ponder和ponderhit指令；"},
    {"usebook",
     "是否使用开局库的着法，默认是启用的，如果关闭的话，即便当前局面在开局库中有着法，引擎也会不顾开局库而思考的；"},
    {"useegtb", "是否使用残局库，默认是启用的，和usebook类似；"},
    {"bookfiles",
     "设定开局库文件的名称，可指定多个开局库文件，用分号“;"
     "”隔开，如不让引擎使用开局库，除了可以关闭usebook选项外，还可以把bookfiles设成空值；"},
    {"egtbpaths", "设定残局库路径的名称，和bookfiles类似；"},
    {"evalapi",
     "设定局面评价API函数库文件的名称，和bookfiles类似，但只能是一个文件(例如，Windows下默认值是EVALUATE."
     "DLL，Linux下默认值是libeval.so)；"},
    {"hashsize",
     "以MB为单位规定Hash表（哈希表）的大小，0表示让引擎自动分配Hash表；哈希表是一种加快搜索的数据结构的技术，越大越好。"
     "简单的说：就是引擎的记忆"},
    {"hash",
     "以MB为单位规定Hash表（哈希表）的大小，0表示让引擎自动分配Hash表；哈希表是一种加快搜索的数据结构的技术，越大越好。"
     "简单的说：就是引擎的记忆"},
    {"threads", "支持多处理器并行运算(SMP)的引擎可指定线程数(即最多可运行在多少处理器上)，0表示让引擎自动分配线程数；"},
    {"idle",
     "设定处理器的空闲状态，通常有none(满负荷)、small(高负荷)、medium(中负荷)、large(低符合)"
     "四种选项，引擎默认总是以满负荷状态运行的，而设置比较大的空闲状态，可以在人机对弈时留出适当的处理器资源，让用户运"
     "行其他程序；"},
    {"promotion", "是否允许仕(士)相(象)升变成兵(卒)，这是一种中国象棋的改良玩法，默认是不允许的(即默认采用常规走法)；"},
    {"pruning",
     "设定裁剪程度，裁剪越多则引擎的搜索速度越快，但搜索结果不准确的可能性越大，通常有none(无)、small(小)、medium(中)"
     "、large(大)"
     "四种，一般都设为large以充分展示引擎的搜索速度，但在处理一些刁难性的排局时，用large或medium不一定能解出，可尝试sma"
     "ll或none；"},
    {"knowledge",
     "设定知识大小，通常知识量越多则程序的静态局面评价越准确，但的运算速度会变慢，该选项和pruning一样有none(无)、small("
     "小)、medium(中)、large(大)四种设定，一般都使用large，但在解杀局时不需要静态局面评价，可以把知识量设置得小些；"},
    {"randomness",
     "设定随机性系数，和pruning一样有none(无)、small(小)、medium(中)、large(大)"
     "四种设定，一般都设为none，以保证引擎走出它认为最好的着法，但为了增强走棋的趣味性，可以把这个参数调高，允许引擎走"
     "出它认为不是最好的着法，以丰富走棋的样式；"},
    {"style", "设定下棋的风格，通常有solid(保守)、normal(均衡)和risky(冒进)三种；"},
    {"newgame", "设置新局或新的局面，引擎收到该指令时，可以执行导入开局库、清空Hash表等操作"},
    {"nalimovpath", "指定Nalimov残局库的路径，可以设置多个路径，用';'隔开；"},
    {"nalimovcache", "以MB为单位规定Nalimov残局库的缓冲区；"},
    {"ownbook", "指定引擎是否要使用引擎自带的开局库；"},
    {"multipv",
     "引擎给出多少步最佳着法，Alpha-"
     "Beta搜索通常只给出一步，增加这个数值会降低引擎的运行效率，但扩大了界面对引擎提供着法的选择空间；"},
    {"alwayscheck", "总是检查   ，查不到此参数详细的说明，如果你知道，请联系鹤溪"},
    {"usehash", "使用Hash表，（哈希表）哈希表是一种加快搜索的数据结构的技术，越大越好。简单的说：就是引擎的记忆"},
    {"clear hash", "清除Hash表，（哈希表），哈希表是一种加快搜索的数据结构的技术，越大越好。简单的说：就是引擎的记忆"},
};

constexpr const char* kUnknownOption = "查不到此参数的说明，如果你知道，请联系鹤溪";

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that itself contains `from` is
    // not matched again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::vector<OptionEntry> OptionEntries(const std::string& optionLines, EngineProtocol protocol) {
    std::vector<OptionEntry> entries;
    // These are the lengths of the prefixes: "option " has 7 characters and "option name " has 12.
    const size_t skip = protocol == EngineProtocol::UCCI ? 7 : 12;  // "option " / "option name "
    size_t start = 0;
    // Using `<=` lets a last piece without a trailing '|' still be read. With "a|", the loop reads
    // "a", then an empty piece at the end, which is skipped. Empty input yields one empty piece
    // and no entries.
    while (start <= optionLines.size()) {
        size_t bar = optionLines.find('|', start);
        if (bar == std::string::npos) bar = optionLines.size();
        std::string line = optionLines.substr(start, bar - start);
        start = bar + 1;
        if (line.empty()) continue;
        std::string name = SkipChars(line, skip);
        // "option name Hash type spin default 16" keeps "Hash type spin default 16" after the
        // prefix, and is then cut to "Hash".
        if (size_t type = name.find(" type"); type != std::string::npos) name.resize(type);
        entries.push_back({std::move(name), std::move(line)});
    }
    return entries;
}

std::optional<std::string> OptionKindLabel(const std::string& line) {
    // The checks run in a fixed order and each match overwrites the label, so a line naming
    // several kinds gets the label of the last one checked.
    std::optional<std::string> label;
    if (line.find("type label") != std::string::npos) label = "标签，非选项，不能修改";
    if (line.find("type button") != std::string::npos) label = "(指令)，按钮，没有取值，仅仅用来触发某个事件；";
    if (line.find("type check") != std::string::npos) label = "是或非)，检查框，取值只能是true或false；";
    if (line.find("type combo") != std::string::npos) label = "(多选项)，列表框，取值是由var来指定；";
    if (size_t at = line.find("type spin"); at != std::string::npos) {
        // std::min keeps substr in range when the line ends right after "type spin".
        std::string rest = line.substr(std::min(line.size(), at + std::string("type spin ").size()));
        ReplaceAll(rest, "min ", "最小：");
        ReplaceAll(rest, "max ", "最大：");
        ReplaceAll(rest, "default ", "默认：");
        // "type spin min 1 max 1024 default 16" becomes "(整数)，最小：1 最大：1024 默认：16".
        label = "(整数)，" + rest;
    }
    if (line.find("type string") != std::string::npos) label = "(字符串)，取值可以是任何字符串。";
    return label;
}

std::string OptionDescription(const std::string& entryName) {
    // Lower-casing lets "Hash" and "UseBook" match their table keys.
    const std::string key = AsciiLower(entryName);
    for (const auto& [name, text] : kDescriptions)
        if (key == name) return text;
    return kUnknownOption;
}

std::string ProtocolCaption(EngineProtocol protocol) {
    return protocol == EngineProtocol::UCCI ? "UCCI,中国象棋通用引擎协议" : "UCI,国际象棋通用引擎协议";
}

std::string SidesCaption(bool playsRed, bool playsBlack) {
    std::string text;
    if (playsRed) text += "[执红方]";
    if (playsBlack) text += "[执黑方]";
    return text;
}

}  // namespace desk
