// A stand-in for an X server that goes away at a chosen moment: it listens
// on a TCP display of its own (127.0.0.1:N), hands each connection on to a
// real server's socket, and cuts every connection once the server has sent
// its clients a given number of bytes in all, as a server that ends does.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace desktop_test {

class ConnectionCut {
public:
    // serverDisplay: the real server (":N", on its Unix socket).
    ConnectionCut(const std::string& serverDisplay, long bytesBeforeTheCut);
    ~ConnectionCut();
    ConnectionCut(const ConnectionCut&) = delete;
    ConnectionCut& operator=(const ConnectionCut&) = delete;

    // The display the clients are given ("127.0.0.1:N"); empty when no
    // port could be had.
    const std::string& display() const { return display_; }
    bool cut() const { return cut_; }
    // What the server has sent its clients so far, in all.
    long bytesSent() const { return sent_; }

private:
    void relay(std::string serverSocket, long limit);

    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::string display_;
    std::atomic<bool> cut_{false};
    std::atomic<long> sent_{0};
    std::thread thread_;
};

}  // namespace desktop_test
