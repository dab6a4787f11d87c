// stellpult-check: shows what the panel would read from a layout file, and
// every line it would skip or read with doubts.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string_view>

#include "file_io.h"
#include "layout_report.h"
#include "wiring_sheet.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr const char* kUsage =
    "Aufruf: stellpult-check [--json] KONFIGURATIONSDATEI\n"
    "        stellpult-check --blatt PDFDATEI KONFIGURATIONSDATEI\n"
    "Zeigt, was das Stellpult aus der Konfigurationsdatei (dem Gleisplan) liest,\n"
    "und jede Zeile, die es \u00FCberspringt oder nur mit Zweifeln liest.\n"
    "\n"
    "  KONFIGURATIONSDATEI  die Datei; - liest die Standardeingabe\n"
    "  --json               der Bericht als JSON, f\u00FCr Skripte\n"
    "  --blatt PDFDATEI     statt des Berichts das Verdrahtungsblatt zum Ausdrucken\n"
    "                       (A4), ohne Fenster\n"
    "  --help               nur diese Hilfe\n"
    "  --version            nur die Version\n"
    "\n"
    "Exit-Status: 0 nichts \u00FCbersprungen, 1 eine Zeile \u00FCbersprungen,\n"
    "2 die Datei l\u00E4sst sich nicht lesen, das Blatt nicht schreiben (oder ein\n"
    "falscher Aufruf).\n";

// What --json says about a file it cannot read: still one JSON object.
std::string UnreadableJson(std::string_view file, const std::string& reason) {
    const nlohmann::ordered_json out = {{"file", file}, {"error", reason}};
    return out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace stellpult;
    bool asJson = false;
    const char* path = nullptr;
    const char* sheetPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--version") {
            std::cout << "stellpult-check " STELLPULT_VERSION "\n";
            return 0;
        }
        if (arg == "--json")
            asJson = true;
        else if (arg == "--blatt" && i + 1 < argc && sheetPath == nullptr)
            sheetPath = argv[++i];
        else if (path == nullptr && (arg == "-" || !arg.starts_with("-")))
            path = argv[i];
        else
            path = nullptr, i = argc;
    }
    if (path == nullptr || (asJson && sheetPath != nullptr)) {
        std::cerr << kUsage;
        return 2;
    }
    std::string reason;
    std::optional<std::string> bytes;
    const bool fromInput = std::string_view(path) == "-";
    if (fromInput) {
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);  // the bytes as they are, line ends included
#endif
        bytes = ReadWholeStream(std::cin, &reason);
    } else {
        bytes = ReadWholeFile(path, &reason);
    }
    if (!bytes) {
        std::cerr << "stellpult-check: " << (fromInput ? "die Standardeingabe" : path)
                  << " l\u00E4sst sich nicht lesen: " << reason << "\n";
        if (asJson) std::cout << UnreadableJson(path, reason);
        return 2;
    }
    const LayoutCheck check = CheckLayout(*bytes);
    if (sheetPath != nullptr) {
        const std::string layoutName =
            fromInput ? std::string("Standardeingabe") : std::filesystem::path(path).filename().string();
        int pages = 0;
        if (!WriteWiringSheet(check, layoutName, sheetPath, &reason, &pages)) {
            std::cerr << "stellpult-check: " << sheetPath << " l\u00E4sst sich nicht schreiben: " << reason << "\n";
            return 2;
        }
        std::cout << "Verdrahtungsblatt " << sheetPath << " geschrieben, " << pages << " Seiten.\n";
        return check.diagnostics.skipped.empty() ? 0 : 1;
    }
    std::cout << (asJson ? LayoutReportJson(check) : LayoutReportText(check));
    return check.diagnostics.skipped.empty() ? 0 : 1;
}
