#include "tests/support/line_child.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

LineChild::LineChild(const std::vector<std::string>& command,
                     const std::vector<std::string>& environment, const std::string& errorFile,
                     std::chrono::milliseconds answerLimit)
    : answerLimit_(answerLimit) {
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0) return;
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        return;
    }
    ProcessSetup setup;
    setup.environment = environment;
    setup.inputFrom = input[0];
    setup.outputTo = output[1];
    setup.errorFile = errorFile;
    child_ = startProcess(command, setup);
    close(input[0]);
    close(output[1]);
    toChild_ = input[1];
    fromChild_ = output[0];
    ready_ = answer() == "ready";
}

bool LineChild::request(const std::string& line) {
    if (!ready_ || toChild_ < 0) return false;
    const std::string text = line + "\n";
    if (write(toChild_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        return false;
    return answer() == "ok";
}

void LineChild::end(std::chrono::milliseconds grace) {
    if (toChild_ >= 0) close(toChild_);
    toChild_ = -1;
    if (child_.pid > 0 && !waitForExit(child_, grace)) killProcess(child_);
    if (fromChild_ >= 0) close(fromChild_);
    fromChild_ = -1;
}

std::string LineChild::answer() {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + answerLimit_;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd look{fromChild_, POLLIN, 0};
        if (poll(&look, 1, 100) <= 0) continue;
        char c = 0;
        if (read(fromChild_, &c, 1) != 1) return {};
        if (c == '\n') return line;
        line += c;
    }
    return {};
}
