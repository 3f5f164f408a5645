// A helper program the tests talk to in lines: each request on its standard
// input, one line of answer on its standard output ("ready" once it has
// started, "ok" after each request it carried out). The end of its input
// ends it.
#pragma once

#include "tests/support/child_process.h"

#include <chrono>
#include <string>
#include <vector>

class LineChild {
public:
    // Starts it (its standard error into errorFile) and waits up to
    // `answerLimit` for each answer line.
    LineChild(const std::vector<std::string>& command, const std::vector<std::string>& environment,
              const std::string& errorFile, std::chrono::milliseconds answerLimit);
    ~LineChild() { end(); }
    LineChild(const LineChild&) = delete;
    LineChild& operator=(const LineChild&) = delete;

    // Whether it said "ready".
    bool ready() const { return ready_; }
    // Sends the request; true once it answers "ok".
    bool request(const std::string& line);
    // Closes its input and waits `grace` for its end, else kills it.
    void end(std::chrono::milliseconds grace = std::chrono::seconds(3));

private:
    // Its next line, or empty where none came within the limit.
    std::string answer();

    ChildProcess child_;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::chrono::milliseconds answerLimit_;
    bool ready_ = false;
};
