/*
 * Holds the general roster and the arithmetic that maps the challenge position kept by the
 * achievement counter to a general and a problem number. A position packs both into one number,
 * with 10000 slots per general. AdvanceAfterPass unpacks it, steps to the next problem or general
 * and packs it again. The id lists are filled from EndgameDatabase, the step ladder only while it
 * is empty and a general's list each time Read is called. Both lists are looked up by 1-based
 * number through IdOf.
 */
#include "training/challenge_tables.h"

#include "training/endgame_db.h"

namespace desk {

// Rows 1, 2 and 18 are the texts the program has always shown; the others are written in the
// same manner. Each paragraph ends in a blank, as the old ones do.
const std::array<GeneralRow, kGenerals> GeneralRoster = {{
    {"袁崇焕", "健身房教练(难度低)",
     "大明王朝最后的名将 排行榜上第七位被自家人捅黑刀也是死得最惨的 干掉了努尔哈赤，了不得 "
     "中国古代第一炮战行家 "},
    {"诸葛亮", "紅茶店老板(难度低)",
     "阿亮对军事科学影响非凡，所造连弩可谓机关枪前身，八阵图可谓后世阵法重要渊源之 "
     "一（李靖六花阵便是嫡传）。其治军用兵对后代军事家亦极有影响（《唐李问对》中引用 古人语录，阿亮第一） "},
    {"戚继光", "醫生(难度低)",
     "大明抗倭第一名将 招募义乌矿工练成戚家军，创鸳鸯阵，台州九战九捷，荡平东南倭寇 "
     "北调镇守蓟州十六年，敌不敢犯 著《纪效新书》《练兵实纪》，练兵之法流传至今 "},
    {"郭子仪", "花店老板(难度低)",
     "大唐再造之臣 平定安史之乱，收复长安洛阳两京 单骑入回纥大营，说退数十万大军 "
     "历仕四朝，权倾天下而朝不忌，功盖一代而主不疑，八十五岁善终，福寿双全的名将第一人 "},
    {"徐达", "麵店老闆(难度低)",
     "大明开国第一功臣 随朱元璋起兵，南征北战未尝一败 北伐攻克大都，把元顺帝赶回漠北 "
     "治军严明，所过秋毫无犯 封魏国公，死后追封中山王，位列功臣庙第一 "},
    {"周瑜", "檳榔攤老板(难度低)",
     "江东美周郎 二十四岁为建威中郎将，与孙策共创江东基业 赤壁之战以火攻大破曹操大军，"
     "奠定三分天下之势 精通音律，曲有误，周郎顾 可惜三十六岁英年早逝 "},
    {"孙膑", "美術社老板(难度中)",
     "孙武之后，战国兵家 被同窗庞涓陷害受膑刑，坐在车中指挥作战 桂陵之战围魏救赵，"
     "马陵之战减灶诱敌，伏杀庞涓于马陵道 著《孙膑兵法》，与《孙子兵法》并传于世 "},
    {"卫青", "咖啡館老板(难度中)",
     "西汉大将军，骑奴出身 七次出击匈奴，七战七捷，收复河套，首开汉军大破匈奴之局 "
     "漠北之战击溃单于主力 位极人臣而谦和待人，不养门客，汉武帝最信任的统帅 "},
    {"霍去病", "漫畫店長(难度中)",
     "西汉骠骑将军，卫青的外甥 十七岁初战率八百骑深入敌后，斩首两千余级，封冠军侯 "
     "河西之战打通河西走廊，漠北之战封狼居胥 匈奴未灭，何以家为 二十四岁病逝，天妒英才 "},
    {"项羽", "小吃店員(难度中)",
     "西楚霸王，力能扛鼎 巨鹿之战破釜沉舟，以数万楚军大破秦军主力 彭城之战三万骑兵击溃汉军五十六万 "
     "勇冠古今，却不听良言，终被困垓下，四面楚歌，乌江自刎 "},
    {"陈庆之", "消防隊長(难度中)",
     "南朝梁名将，文弱书生，不善骑射 率七千白袍军北伐，自铚县至洛阳，一百四十天内四十七战，"
     "攻城三十二座，所向披靡 名师大将莫自牢，千兵万马避白袍 "},
    {"曹操", "賭場打手(难度高)",
     "东汉末年的枭雄，挟天子以令诸侯 官渡之战以少胜多击败袁绍，统一北方 "
     "亲自注释《孙子兵法》，用兵如神，诗文也是一绝 宁我负人，毋人负我 "},
    {"岳飞", "國術館長(难度高)",
     "南宋抗金第一名将 岳家军冻死不拆屋，饿死不掳掠 郾城、颍昌大破金兀术的铁浮屠和拐子马，"
     "撼山易，撼岳家军难 直捣黄龙之际被十二道金牌召回，以莫须有的罪名被害 "},
    {"李世民", "雜貨店老板(难度高)",
     "唐太宗，马上得天下的皇帝 十八岁随父起兵，常亲率玄甲军冲阵 虎牢关之战以三千五百骑破窦建德十余万，"
     "一战擒两王 开创贞观之治，天可汗 "},
    {"韩信", "水果攤老板(难度高)",
     "兵仙，汉初三杰之一 受胯下之辱而不改其志 明修栈道暗度陈仓，背水一战破赵，"
     "十面埋伏困项羽于垓下 韩信点兵，多多益善 成也萧何，败也萧何 "},
    {"李靖", "棋攤老板(难度高)",
     "大唐军神 南平萧铣、辅公祏，以三千骑雪夜奔袭阴山，大破东突厥，生擒颉利可汗 "
     "西平吐谷浑 创六花阵，与唐太宗论兵之言辑为《唐李问对》 "},
    {"吴起", "和尚(难度高)",
     "战国兵家，与孙武并称孙吴 在魏国创魏武卒，大战七十六，全胜六十四，夺秦河西之地 "
     "与士卒同衣食，为士兵吮疽 后在楚国变法图强 著《吴子》，位列武经七书 "},
    {"孙武", "棋攤大老板(难度高)",
     "世界第一兵书《孙子兵法》的作者 中国乃至东亚军事学之父，帅三万步卒入郢，创造了军事史上罕见的奇迹 "},
}};

// Takes the text between the first '(' and the last ')'; for 健身房教练(难度低) that is 难度低. A label
// without both brackets, or with them in reverse order, gives an empty view.
std::string_view GeneralRow::Difficulty() const {
    const auto open = opponentLabel.find('(');
    const auto close = opponentLabel.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {};
    return opponentLabel.substr(open + 1, close - open - 1);
}

const GeneralRow* GeneralOf(int general) {
    // Numbers are 1-based, so general 1 is element 0.
    if (general < 1 || general > kGenerals) return nullptr;
    return &GeneralRoster[static_cast<size_t>(general - 1)];
}

std::string ChallengeSectionText(int general) {
    std::string text(ChallengeSectionPrefix);
    if (const GeneralRow* row = GeneralOf(general)) text += row->opponentLabel;
    return text;
}

int ChallengeGeneral(std::int32_t position) {
    if (position < 0) position = 0;
    // Example: 20003 gives general 3 here and problem 4 in ChallengeProblem. The result is not
    // capped at 18, and GeneralOf returns null for larger numbers.
    return static_cast<int>(position / kProblemsPerGeneralSlot) + 1;
}

int ChallengeProblem(std::int32_t position) {
    if (position < 0) position = 0;
    return static_cast<int>(position % kProblemsPerGeneralSlot) + 1;
}

std::int32_t ChallengePosition(int general, int problem) {
    // The inverse of the two functions above: general 3, problem 4 gives 2 * 10000 + 3 = 20003.
    return static_cast<std::int32_t>(general - 1) * kProblemsPerGeneralSlot + (problem - 1);
}

ChallengeAdvance AdvanceAfterPass(std::int32_t position, int problemCount) {
    const int g = ChallengeGeneral(position), p = ChallengeProblem(position);
    ChallengeAdvance a;
    // With problemCount 5, position 10004 (general 2, problem 5) passes on to 20000, general 3,
    // problem 1, with generalChanged set. A problemCount of 0 always takes this branch.
    if (p + 1 > problemCount) {
        // Past general 18 the position stays on general 18, problem 1, and only allPassed tells
        // the caller that the roster is finished.
        if (g + 1 > kGenerals) {
            a.allPassed = true;
            a.next = ChallengePosition(kGenerals, 1);
        } else {
            a.generalChanged = true;
            a.next = ChallengePosition(g + 1, 1);
        }
    } else {
        a.next = ChallengePosition(g, p + 1);
    }
    return a;
}

std::int32_t NumberedIds::IdOf(int n) const {
    // 0 stands for "no problem" for every number outside the list.
    if (n < 1 || n > Count()) return 0;
    return ids_[static_cast<size_t>(n - 1)];
}

bool StepLevelList::EnsureRead(EndgameDatabase& db) {
    // Only an empty list is read. A failed read leaves the list empty, so it is tried again on the
    // next call, while a filled list is never read again.
    if (ids_.empty()) ids_ = db.StepLevelIds();
    return !ids_.empty();
}

void ChallengeProblemList::Read(EndgameDatabase& db, int general) {
    const GeneralRow* row = GeneralOf(general);
    // A number outside the roster searches with an empty label, so the pattern holds only the
    // section prefix.
    ids_ = db.GeneralProblemIds(row ? row->opponentLabel : std::string_view());
}

std::string SolveLengthText(std::int32_t plies) {
    // Widened before halving; 7 plies gives 7 / 2 + 1 = 4, shown as "4步解棋", and 0 plies gives 1.
    return std::to_string(static_cast<std::int64_t>(plies) / 2 + 1) + "步解棋";
}

}  // namespace desk
