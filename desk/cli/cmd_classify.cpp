// chessdesk-cli classify WXF...: the ECCO code, opening and variation of the first plies.
#include <cstdio>
#include <string>

#include "cli.h"
#include "records/ecco.h"

namespace {

// The plies may be given one per argument or run together ("C2.5H8+7"); the names are
// printed in UTF-8.
int Classify(const cli::Args& args) {
    if (args.empty()) return cli::UsageError("classify");
    std::string plies;
    for (const std::string& arg : args) plies += arg;
    const desk::EccoResult result = desk::ClassifyWxf(plies);
    std::printf("%s\t%s\t%s\n", result.code.c_str(), result.opening.c_str(), result.variation.c_str());
    return 0;
}

}  // namespace

CHESSDESK_CLI_COMMAND("classify", "WXF...", Classify);
