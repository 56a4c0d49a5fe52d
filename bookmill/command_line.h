#pragma once
// bookmill without its window, for batch work and scripts:
//   bookmill convert --from KIND --to KIND [--filter N] [--v190] IN OUT
//   bookmill merge --kinds K1,K2 IN1 IN2 OUT
// Kinds: own, cyclone, cyclone-bin, yitian, v190. The same jobs and refusals as the window; a
// progress bar on a terminal, the completion text as the last line, exit 0 on success and 1 with
// the message otherwise.
#include <ostream>
#include <string>
#include <vector>

namespace bookmill {

// args without the program name. `terminal`: draw the progress bar on err.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool terminal);

extern const char* const kCommandLineUsage;

}  // namespace bookmill
