// stellpult-check: shows what the panel would read from a layout file, and
// every line it would skip or read with doubts.
#include <cstdio>
#include <iostream>
#include <string_view>

#include "file_io.h"
#include "layout_report.h"

int main(int argc, char** argv) {
    using namespace stellpult;
    bool asJson = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--json")
            asJson = true;
        else if (path == nullptr && (arg == "-" || !arg.starts_with("-")))
            path = argv[i];
        else
            path = nullptr, i = argc;
    }
    if (path == nullptr) {
        std::cerr << "Aufruf: stellpult-check [--json] GLEISPLANDATEI\n";
        return 2;
    }
    std::string reason;
    const std::optional<std::string> bytes = ReadWholeFile(path, &reason);
    if (!bytes) {
        std::cerr << "stellpult-check: " << path << " l\u00E4sst sich nicht lesen: " << reason << "\n";
        return 2;
    }
    const LayoutCheck check = CheckLayout(*bytes);
    std::cout << (asJson ? LayoutReportJson(check) : LayoutReportText(check));
    return check.diagnostics.skipped.empty() ? 0 : 1;
}
