#include "tests/wayland/wayland_saver.h"

#include "tests/support/image_palette.h"

#include <algorithm>
#include <fstream>
#include <thread>

namespace wayland_test {

std::set<std::uint32_t> saverPalette() {
    const auto entries = convertedPalette(MAREVO_IMAGE_FILE);
    return {entries.begin(), entries.end()};
}

ChildProcess startSaver(const WaylandDesktop& desktop, const std::string& logDir,
                        const std::vector<std::string>& extra,
                        const std::vector<std::string>& unset, const std::vector<int>& inherited) {
    ProcessSetup setup;
    setup.environment = clientEnvironment(desktop);
    setup.environment.push_back("LSAN_OPTIONS=suppressions=" MAREVO_LEAK_SUPPRESSIONS);
    setup.environment.insert(setup.environment.end(), extra.begin(), extra.end());
    setup.unset = {"DISPLAY"};
    setup.unset.insert(setup.unset.end(), unset.begin(), unset.end());
    for (const std::string& name : unset)
        std::erase_if(setup.environment,
                      [&](const std::string& entry) { return entry.rfind(name + "=", 0) == 0; });
    setup.inherited = inherited;
    setup.outputFile = logDir + "/saver.out";
    setup.errorFile = logDir + "/saver.err";
    return startProcess({MAREVO_PROGRAM}, setup);
}

std::vector<FrameView> examineOutputs(const WaylandDesktop& desktop,
                                      const std::set<std::uint32_t>& palette,
                                      const std::string& keepIn) {
    std::vector<FrameView> seen;
    // Views come back in the order of desktop.outputs, so callers may use one index for both.
    for (const OutputArea& output : desktop.outputs) {
        const RgbImage shot = captureOutput(desktop, output.name);
        if (!keepIn.empty()) writePng(shot, keepIn + "/" + output.name + ".png");
        seen.push_back(examineFrame(shot, palette, {.inset = 0, .band = 2}));
    }
    return seen;
}

FrameRows frameRowsShown(const RgbImage& shot) {
    FrameRows seen;
    const int height = std::min(shot.height, shot.width * 3 / 4);
    const int width = height * 4 / 3;
    const int top = (shot.height - height) / 2;
    const int left = (shot.width - width) / 2;
    seen.fittedHeight = height;
    auto sameRows = [&](int a, int b) {
        for (int x = left + 2; x < left + width - 2; ++x)
            if (shot.at(x, a) != shot.at(x, b)) return false;
        return true;
    };
    if (height < 3) return seen;
    seen.runs = 1;
    seen.shortest = height;
    int runStart = top + 1;
    for (int y = top + 2; y < top + height - 1; ++y) {
        if (sameRows(y, y - 1)) continue;
        ++seen.runs;
        if (runStart != top + 1) seen.shortest = std::min(seen.shortest, y - runStart);
        runStart = y;
    }
    return seen;
}

bool waitUntilDrawing(const WaylandDesktop& desktop, const std::set<std::uint32_t>& palette,
                      ChildProcess& saver, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    // The limit is checked only between rounds, so a slow round of screenshots can overrun it. A
    // saver that has exited ends the wait with false.
    while (Clock::now() < deadline && isRunning(saver)) {
        // Starts afresh each round: all outputs must reach 32 distinct colours in the same round.
        bool allDrawing = true;
        for (const FrameView& view : examineOutputs(desktop, palette))
            allDrawing = allDrawing && view.distinctColours >= 32;
        if (allDrawing) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

Requests requestsIn(const std::string& log) {
    Requests seen;
    std::set<std::string> attached;  // surfaces with a buffer since their last commit
    for (const std::string& line : linesOf(log)) {
        const std::size_t at = line.find("wl_surface@");
        const std::string surface =
            at == std::string::npos ? "" : line.substr(at, line.find('.', at) - at);
        if (line.rfind("[", 0) != 0) {
            ++seen.otherLines;
        } else if (line.find("wl_pointer@") != std::string::npos &&
                   line.find(".enter(") != std::string::npos) {
            ++seen.pointerEnters;
        } else if (line.find(".set_cursor(") != std::string::npos &&
                   line.find(", nil,") != std::string::npos) {
            ++seen.pointerHidden;
        } else if (line.find(".set_fullscreen(") != std::string::npos) {
            ++seen.fullscreen;
        } else if (line.find(".global(") != std::string::npos) {
            if (line.find("\"zxdg_decoration_manager_v1\"") != std::string::npos)
                seen.decorationsOffered = true;
            if (line.find("\"wp_fractional_scale_manager_v1\"") != std::string::npos)
                seen.fractionalScalesOffered = true;
        } else if (line.find("zxdg_toplevel_decoration_v1@") != std::string::npos &&
                   line.find(".set_mode(1)") != std::string::npos) {
            ++seen.decorationsDeclined;
        } else if (line.find(".get_fractional_scale(") != std::string::npos) {
            ++seen.fractionalScalesAsked;
        } else if (surface.empty()) {
            continue;
        } else if (line.find(surface + ".attach(") != std::string::npos) {
            attached.insert(surface);
        } else if (line.find(surface + ".commit()") != std::string::npos &&
                   attached.erase(surface) == 1) {
            ++seen.commits;
            seen.surfacesShown.insert(surface);
        }
    }
    return seen;
}

std::vector<std::string> linesOf(const std::string& file) {
    // A file that cannot be opened gives no lines, the same as an empty one.
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace wayland_test
