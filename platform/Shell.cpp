#include "platform/Shell.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

bool isExecutableFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The file a program name runs: itself when it holds a "/", else the first match on PATH.
std::string findProgram(const std::string& name) {
    if (name.empty()) return std::string();
    if (name.find('/') != std::string::npos) return isExecutableFile(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = folders.find(':', start);
        std::string folder = folders.substr(start, end - start);
        if (folder.empty()) folder = ".";
        const std::string candidate = folder + "/" + name;
        if (isExecutableFile(candidate)) return candidate;
        if (end == std::string::npos) return std::string();
        start = end + 1;
    }
}

void reportErrno(int fd) {
    const int error = errno;
    if (write(fd, &error, sizeof error) < 0) {
        // Nobody is left to tell.
    }
}

// Starts the program in a grandchild: the child in between leaves at once, so that the program
// belongs to the system and no one has to wait for it. A pipe closed by a successful exec tells
// the parent whether the program could be started.
bool startDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    const std::string program = findProgram(argv[0]);
    if (program.empty()) return false;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        close(report[0]);
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            execv(program.c_str(), args.data());
            reportErrno(report[1]);
            _exit(127);
        }
        if (grandchild < 0) reportErrno(report[1]);
        _exit(0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n;
    do {
        n = read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    return n == 0;
}

ProcessStarter& starter() {
    static ProcessStarter current;
    return current;
}

} // namespace

bool startProcess(const std::vector<std::string>& argv) {
    if (starter()) return starter()(argv);
    return startDetached(argv);
}

bool shellOpen(const std::string& target) {
    return startProcess({"xdg-open", target});
}

ProcessStarter setProcessStarter(ProcessStarter next) {
    ProcessStarter previous = std::move(starter());
    starter() = std::move(next);
    return previous;
}

std::vector<std::string> splitCommandWords(const std::string& command) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (const char c : command) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

} // namespace platform
