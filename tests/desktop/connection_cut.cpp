#include "tests/desktop/connection_cut.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace desktop_test {
namespace {

int connectTo(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0) close(fd);
    return -1;
}

}  // namespace

ConnectionCut::ConnectionCut(const std::string& serverDisplay, long bytesBeforeTheCut) {
    if (pipe2(stopPipe_, O_CLOEXEC) != 0) return;
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // X over TCP is display N at port 6000 + N: the first free one from 6100.
    for (int number = 100; listener_ >= 0 && number < 400; ++number) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(6000 + number));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(listener_, 16) == 0) {
            display_ = "127.0.0.1:" + std::to_string(number);
            break;
        }
    }
    if (display_.empty()) return;
    thread_ = std::thread(&ConnectionCut::relay, this,
                          "/tmp/.X11-unix/X" + serverDisplay.substr(1), bytesBeforeTheCut);
}

ConnectionCut::~ConnectionCut() {
    if (thread_.joinable()) {
        const char stop = 0;
        [[maybe_unused]] const auto written = write(stopPipe_[1], &stop, 1);
        thread_.join();
    }
    for (const int fd : {listener_, stopPipe_[0], stopPipe_[1]})
        if (fd >= 0) close(fd);
}

void ConnectionCut::relay(std::string serverSocket, long limit) {
    struct Pair {
        int client, server;
    };
    std::vector<Pair> pairs;
    const auto closeAll = [&] {
        for (const Pair& pair : pairs) {
            close(pair.client);
            close(pair.server);
        }
        pairs.clear();
    };
    for (;;) {
        std::vector<pollfd> looks = {{stopPipe_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Pair& pair : pairs) {
            looks.push_back({pair.client, POLLIN, 0});
            looks.push_back({pair.server, POLLIN, 0});
        }
        if (poll(looks.data(), looks.size(), -1) < 0) continue;
        if (looks[0].revents) break;
        std::vector<Pair> open;
        if (looks[1].revents) {
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = client >= 0 && !cut_ ? connectTo(serverSocket) : -1;
            if (server >= 0)
                open.push_back({client, server});  // looked at from the next round on
            else if (client >= 0)
                close(client);
        }
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            bool ended = false;
            for (const bool fromServer : {false, true}) {
                if (cut_ || ended || !looks[2 + 2 * i + (fromServer ? 1 : 0)].revents) continue;
                const int from = fromServer ? pairs[i].server : pairs[i].client;
                const int to = fromServer ? pairs[i].client : pairs[i].server;
                char bytes[4096];
                long count = read(from, bytes, sizeof bytes);
                if (fromServer && count > 0 && sent_ + count >= limit) {
                    count = limit - sent_;  // what was sent before the server went
                    cut_ = true;
                }
                if (count > 0 && write(to, bytes, static_cast<std::size_t>(count)) == count) {
                    if (fromServer) sent_ += count;
                } else if (!cut_) {
                    ended = true;  // one side closed: so does the other
                }
            }
            if (ended) {
                close(pairs[i].client);
                close(pairs[i].server);
            } else {
                open.push_back(pairs[i]);
            }
        }
        pairs = open;
        if (cut_) closeAll();
    }
    closeAll();
}

}  // namespace desktop_test
