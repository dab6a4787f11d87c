#include "panel_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace stellpult::testing {

std::string PanelProgram() {
    const char* program = std::getenv("STELLPULT_PROGRAM");
    return program ? program : "";
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

PanelProcess::PanelProcess(const ScratchDirectory& folder, const std::string& trace, const Environment& environment)
    : trace_(folder.path() / trace),
      errorOutput_(folder.path() / std::filesystem::path(trace).replace_extension(".fehler")) {
    const std::filesystem::path runtime = folder.path() / "laufzeit";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    Environment changes = {
        {"XDG_RUNTIME_DIR", runtime.string()},
        {"XDG_CACHE_HOME", (folder.path() / "cache").string()},
        {"XDG_CONFIG_HOME", (folder.path() / "einstellungen").string()},
        {"QT_QPA_PLATFORM", "offscreen"},
        {"STELLPULT_DELAY_US", "0"},
        {"STELLPULT_COM1", "sim:" + trace_.string()},
    };
    for (const auto& [name, value] : environment) changes[name] = value;

    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : changes) {
        if (value)
            merged[name] = *value;
        else
            merged.erase(name);
    }
    std::vector<std::string> entries;
    for (const auto& [name, value] : merged) entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string program = PanelProgram();
    const std::string directory = folder.path().string();
    const std::string errors = errorOutput_.string();
    pid_ = ::fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) ::dup2(fd, STDERR_FILENO);
        if (::chdir(directory.c_str()) != 0) ::_exit(127);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        ::execve(program.c_str(), argv, envp.data());
        ::_exit(127);
    }
}

PanelProcess::~PanelProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

void PanelProcess::Signal(int signal) const {
    if (pid_ > 0) ::kill(pid_, signal);
}

std::optional<int> PanelProcess::WaitForEnd(std::chrono::milliseconds timeout) {
    std::optional<int> status;
    WaitFor(
        [&] {
            int raw = 0;
            if (pid_ <= 0 || ::waitpid(pid_, &raw, WNOHANG) != pid_) return false;
            status = raw;
            pid_ = -1;
            return true;
        },
        timeout);
    return status;
}

std::string PanelProcess::ErrorOutput() const {
    std::ifstream in(errorOutput_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> PanelProcess::Latches() const {
    std::vector<std::string> latches;
    for (const std::vector<std::string>& opening : LatchesByOpening()) {
        latches.insert(latches.end(), opening.begin(), opening.end());
    }
    return latches;
}

std::vector<std::vector<std::string>> PanelProcess::LatchesByOpening() const {
    std::vector<std::vector<std::string>> openings;
    std::ifstream in(trace_);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with('#')) {  // an opening's date and time
            openings.emplace_back();
            continue;
        }
        std::istringstream record(line);
        std::string milliseconds, bits;
        if (record >> milliseconds >> bits && !openings.empty()) openings.back().push_back(bits);
    }
    return openings;
}

void PanelProcess::Unplug() const { std::ofstream(trace_.string() + ".getrennt").put('\n'); }

void PanelProcess::PlugIn() const { std::filesystem::remove(trace_.string() + ".getrennt"); }

std::string Described(std::optional<int> waitStatus) {
    if (!waitStatus) return "still running";
    if (WIFEXITED(*waitStatus)) return "exit code " + std::to_string(WEXITSTATUS(*waitStatus));
    if (WIFSIGNALED(*waitStatus)) return "signal " + std::to_string(WTERMSIG(*waitStatus));
    return "status " + std::to_string(*waitStatus);
}

}  // namespace stellpult::testing
