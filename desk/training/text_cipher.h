#pragma once
// The program's own keyed text cipher: base64 over the GBK bytes of a text, with a digit order
// and pad character taken from an alphabet derived from a key. It keeps the endgame collection
// and the saved game position from being read with a plain database browser or text editor; it
// is not a protection against anyone who has the keys.
#include <string>
#include <string_view>

namespace desk {

// The three keys. They are fixed by the data they open: the supplied endgame database was
// enciphered with the two field keys and existing settings files hold positions enciphered with
// the position key, so changing one makes that data unreadable. This is the only place they are
// written down; everything else takes them from here.
inline constexpr std::string_view PositionCipherKey = "kuvhajtiplgyzbxq";  // ResumePosition
inline constexpr std::string_view FenFieldKey = "ratkug";                  // column FEN, FEN search
inline constexpr std::string_view MovesFieldKey = "mizbojqe";              // column 着法

// The 65-character alphabet of a key: the pad character first, then the digits of 0..63. An empty
// key gives "=" and the standard base64 digits. The key is taken in GBK; only its first 64 bytes
// count.
std::string TextCipherAlphabet(std::string_view keyUtf8);

// Enciphers bytes; four cipher characters for every three bytes, the last group padded.
std::string TextCipherEncodeBytes(std::string_view bytes, std::string_view keyUtf8);
// Deciphers to bytes. Any text is accepted: characters outside the alphabet and a short last
// group are skipped over as the cipher's rules say, and a wrong key merely gives other bytes.
std::string TextCipherDecodeBytes(std::string_view cipher, std::string_view keyUtf8);

// A UTF-8 text enciphered as its GBK bytes. An empty text gives an empty result.
std::string TextCipherEncode(std::string_view textUtf8, std::string_view keyUtf8);
// Cipher text back to a UTF-8 text (bytes that are not GBK become U+FFFD).
std::string TextCipherDecode(std::string_view cipher, std::string_view keyUtf8);

}  // namespace desk
