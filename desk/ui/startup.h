#pragma once
// Where chessdesk finds its files at start-up.
#include <filesystem>
#include <string>

namespace desk::ui {

// 查找文件(folder, name): name when it is not empty and folder/name exists; otherwise the first
// file of the folder whose name ends in ".png", then the first ending in ".pnj" (case ignored,
// listing order); otherwise "".
std::string 查找文件(const std::filesystem::path& folder, const std::string& name);

// The folder of the running executable (the program folder).
std::filesystem::path ExecutableFolder();

// The program folder as shown in messages: the path with a trailing separator.
std::string FolderText(const std::filesystem::path& folder);

}  // namespace desk::ui
