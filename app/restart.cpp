#include "app/restart.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "platform/files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace elvarin {

#ifdef _WIN32

std::vector<std::string> own_arguments() { return {}; }

std::string own_executable() {
    wchar_t buf[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
    if (n == 0 || n >= std::size(buf)) return {};
    const int len = WideCharToMultiByte(CP_UTF8, 0, buf, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(len), '\0');
    WideCharToMultiByte(CP_UTF8, 0, buf, static_cast<int>(n), out.data(), len, nullptr, nullptr);
    return out;
}

bool can_restart() { return !own_executable().empty(); }

[[noreturn]] void exec_self(const std::vector<std::string>&) {
    // The system keeps the original command line whole (quoting included):
    // hand it to the new process unchanged.
    wchar_t exe[32768];
    const DWORD n = GetModuleFileNameW(nullptr, exe, static_cast<DWORD>(std::size(exe)));
    if (n > 0 && n < std::size(exe)) {
        std::wstring cmd = GetCommandLineW();
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(exe, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
            std::fflush(nullptr);
            // ExitProcess would still run every library's detach code with the
            // toolkit half torn down; the new process is already on its way.
            TerminateProcess(GetCurrentProcess(), 0);
        }
    }
    TerminateProcess(GetCurrentProcess(), 1);
    ExitProcess(1);
}

#else

namespace {
constexpr const char* SELF_EXE = "/proc/self/exe";
}

std::vector<std::string> own_arguments() {
    std::string all;
    try {
        // The kernel gives at most a few pages of arguments here.
        all = read_file_bytes("/proc/self/cmdline", 1u << 20);
    } catch (const FileReadError&) {
        return {};
    }
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        args.emplace_back(all, start, end - start);
        start = end + 1;
    }
    return args;
}

std::string own_executable() {
    std::string buf(4096, '\0');
    const ssize_t n = readlink(SELF_EXE, buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    buf.resize(static_cast<std::size_t>(n));
    return buf;
}

bool can_restart() { return access(SELF_EXE, X_OK) == 0; }

[[noreturn]] void exec_self(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    std::string fallback_name = "elvarin";
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    if (argv.empty()) argv.push_back(fallback_name.data());
    argv.push_back(nullptr);
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // Run the executable by its real name when it still exists there, so the
    // new process is listed under the program's name; /proc/self/exe reaches
    // the same file even when it was replaced or removed meanwhile.
    const std::string exe = own_executable();
    if (!exe.empty() && exe.find(" (deleted)") == std::string::npos && access(exe.c_str(), X_OK) == 0)
        execv(exe.c_str(), argv.data());
    execv(SELF_EXE, argv.data());
    const int err = errno;
    std::fprintf(stderr, "Elvarin: redemarrage impossible : %s\n", std::strerror(err));
    _exit(1);
}

#endif

}  // namespace elvarin
