// main of the saver in a web page: the web host, and one run of the saver
// per module instance the page starts, until a key or a move ends it.
#include "platform/entry/win_main_call.h"
#include "platform/web/page_calls.h"
#include "platform/web/web_host.h"

namespace platform {

Host& host() { return web::webHost(); }

}  // namespace platform

int main(int argc, char** argv) {
    const int exitCode = platform::callWinMain({argv + 1, argv + argc});
    platform::web::reportEnd(exitCode);
    return exitCode;
}
