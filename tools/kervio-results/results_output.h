#pragma once
// Where kervio-results puts its text: a file given with --output, else standard output. The text
// is UTF-8; a Windows console is written in UTF-16, so that it shows the names' own characters
// whatever its code page.
#include <filesystem>
#include <string>

// Writes the bytes as they are into `path`, replacing the file; a write that fails removes it.
bool writeResultsFile(const std::filesystem::path& path, const std::string& text);
// Writes the text on standard output: through the console when that is one (Windows), else the
// bytes as they are (binary, so that the CSV keeps single CR LF line ends).
bool writeResultsOut(const std::string& text);
