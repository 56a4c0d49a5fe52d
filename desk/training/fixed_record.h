#pragma once
// The field encoding of the program's own binary files (settings, ranking): fields follow each
// other with no gaps; 32-bit integers are 4 bytes little-endian, Booleans 2 bytes little-endian
// (-1 true, 0 false), texts a 16-bit little-endian byte count followed by that many GBK bytes.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace desk {

class RecordWriter {
public:
    void Int32(std::int32_t value);
    void Boolean(bool value);
    // A UTF-8 text, stored as GBK. A text longer than the 16-bit count can say is cut at the last
    // whole character that fits.
    void Text(std::string_view utf8);
    // Bytes already in the file's code page, stored unchanged (same length limit).
    void RawText(std::string_view bytes);
    void Bytes(std::string_view bytes);
    const std::string& Data() const { return data_; }

private:
    std::string data_;
};

// Reads fields from the start of a byte block. Once a field runs past the end of the block, that
// field and every later one read as zero, false or empty, and Complete() turns false.
class RecordReader {
public:
    explicit RecordReader(std::string_view data) : data_(data) {}
    std::int32_t Int32();
    bool Boolean();                        // any non-zero word is true
    std::string Text();                    // GBK in the file, UTF-8 returned; damaged bytes become U+FFFD
    std::string RawText();                 // the stored bytes unchanged
    std::string Bytes(std::size_t count);  // a short block yields zero bytes of the full length
    bool Complete() const { return complete_; }
    std::size_t Position() const { return pos_; }

private:
    bool Take(std::size_t count, std::string_view& out);
    std::string_view data_;
    std::size_t pos_ = 0;
    bool complete_ = true;
};

}  // namespace desk
