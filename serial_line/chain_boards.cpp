#include "chain_boards.h"

#include <fstream>
#include <sstream>

namespace stellpult {
namespace {

// A whole number from `min` to `max`, and nothing after it on the line.
bool ReadNumber(std::istringstream& words, int min, int max, int& value) {
    if (!(words >> value) || value < min || value > max) return false;
    std::string rest;
    return !(words >> rest);
}

bool ReadStatement(const std::string& line, ChainBoards& boards) {
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword) || keyword.starts_with('#')) return true;
    std::string rest;
    if (keyword == "register") return ReadNumber(words, 1, 32, boards.registers);
    if (keyword == "bruch") return ReadNumber(words, 1, 32, boards.brokenAfter);
    if (keyword == "ohne-rueckleitung") {
        boards.returnWire = false;
        return !(words >> rest);
    }
    if (keyword == "invertiert") {
        boards.inverted = true;
        return !(words >> rest);
    }
    if (keyword == "stufe") {
        StuckStage stuck;
        int level = 0;
        if (!(words >> stuck.stage) || stuck.stage < 1 || stuck.stage > 256) return false;
        if (!ReadNumber(words, 0, 1, level)) return false;
        stuck.level = level == 1;
        boards.stuck.push_back(stuck);
        return true;
    }
    return false;
}

}  // namespace

std::optional<ChainBoards> ReadChainBoards(const std::string& path, std::string& reason) {
    ChainBoards boards;
    std::ifstream file(path);
    if (!file) return boards;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!ReadStatement(line, boards)) {
            reason = path + " Zeile " + std::to_string(number) + ": unbekannt: " + line;
            return std::nullopt;
        }
    }
    return boards;
}

}  // namespace stellpult
