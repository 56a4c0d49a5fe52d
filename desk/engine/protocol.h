#pragma once
// The command vocabulary of the two engine dialects, UCCI and UCI. Every line is spelled per
// dialect here and nowhere else.
#include <string>

namespace desk {

// UCI until an engine has answered the handshake.
enum class EngineProtocol { UCI, UCCI };

namespace engine_cmd {

inline constexpr const char* kUcci = "ucci";
inline constexpr const char* kUci = "uci";
inline constexpr const char* kUcciOk = "ucciok";
inline constexpr const char* kUciOk = "uciok";
inline constexpr const char* kMillisec = "setoption usemillisec true";  // UCCI only
inline constexpr const char* kStop = "stop";
inline constexpr const char* kQuit = "quit";
inline constexpr const char* kBye = "bye";

inline std::string NewGame(EngineProtocol p) { return p == EngineProtocol::UCCI ? "setoption newgame" : "ucinewgame"; }
inline std::string PonderOff(EngineProtocol p) {
    return p == EngineProtocol::UCCI ? "setoption ponder false" : "setoption name ponder value false";
}
inline std::string Hash(EngineProtocol p, int megabytes) {
    return p == EngineProtocol::UCCI ? "setoption hashsize " + std::to_string(megabytes)
                                     : "setoption name Hash value " + std::to_string(megabytes);
}
inline std::string Threads(EngineProtocol p, int threads) {
    return p == EngineProtocol::UCCI ? "setoption threads " + std::to_string(threads)
                                     : "setoption name threads value " + std::to_string(threads);
}
// Both dialects take "position fen"; UCI engines do not know a bare "fen" command.
inline std::string Position(EngineProtocol, const std::string& positionText) { return "position fen " + positionText; }
// A search limited by time: both sides get T milliseconds for one move.
inline std::string GoTime(EngineProtocol p, int ms) {
    const std::string t = std::to_string(ms);
    return p == EngineProtocol::UCCI ? "go time " + t + " movestogo 1 opptime " + t + " oppmovestogo 1"
                                     : "go btime " + t + " wtime " + t + " movestogo 1";
}
inline std::string GoDepth(EngineProtocol, int depth) { return "go depth " + std::to_string(depth); }

}  // namespace engine_cmd

inline constexpr int kHashMegabytes = 512;

}  // namespace desk
