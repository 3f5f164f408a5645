/*
 * Gives each test a temporary folder, runs the frame tool there through a shell or on a
 * pseudo-terminal, and reads back the result. SetUp must have made the folder first, since the
 * commands start inside it. Scripts and captured stderr lie beside the folder, so files() does not
 * list them. For comparison, decodePng reads a written PNG, while expectedFrame and imagePalette
 * give the pixels and colours it should hold.
 */
#include "tests/tools/frame_tool_fixture.h"

#include "effect/effect_tables.h"
#include "effect/frame_renderer.h"
#include "effect/image_resource.h"
#include "resources/embedded_image.h"
#include "tests/support/image_palette.h"

#include <png.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace fs = std::filesystem;

void FrameTool::SetUp() {
    // One folder per test; a parameterised test's name holds a '/'.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    directory = fs::temp_directory_path() /
                ("marevo-frame-test-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(directory);
    fs::create_directories(directory);
}

void FrameTool::TearDown() { fs::remove_all(directory); }

ToolResult FrameTool::runShell(const std::string& commandLine) {
    const fs::path script = directory / "../" / (directory.filename().string() + ".sh");
    const fs::path errors = directory / "../" / (directory.filename().string() + ".stderr");
    {
        // The enclosing block closes the stream, so the whole script is on disk before sh opens
        // it. TOOL is exported because runWithPrivateDev starts a further shell that needs it too.
        std::ofstream out(script);
        out << "cd '" << directory.string() << "' || exit 99\nexport TOOL='" << MAREVO_FRAME_TOOL
            << "'\n"
            << commandLine << "\n";
    }
    const std::string command = "sh '" + script.string() + "' 2>'" + errors.string() + "'";
    const int status = std::system(command.c_str());
    const std::string text = [&] {
        std::ifstream in(errors);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    fs::remove(script);
    fs::remove(errors);
    // system gives a wait status, not an exit code: on Linux an exit with 2 arrives as 512 and has
    // to be unpacked.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

bool runningAsRoot() { return geteuid() == 0; }

bool privateMountsWork() {
    // The static runs the probe once per process, and without root the && skips starting unshare.
    static const bool works = runningAsRoot() && std::system("unshare -m true 2>/dev/null") == 0;
    return works;
}

// The command line goes into a file of its own, passed as $0, so its quotes need not survive
// inside the quoted sh -c text. The && chain runs it only after the mount and each node succeeded.
ToolResult FrameTool::runWithPrivateDev(const std::string& commandLine) {
    if (!privateMountsWork()) {
        ADD_FAILURE() << "runWithPrivateDev needs root and unshare -m";
        return {-1, ""};
    }
    const fs::path inner = directory / "../" / (directory.filename().string() + ".private.sh");
    { std::ofstream(inner) << commandLine << "\n"; }
    // unshare makes the new namespace's mounts private: the tmpfs is seen
    // by this command line alone.
    const ToolResult result = runShell(
        "exec unshare -m sh -c 'mount -t tmpfs -o mode=755 marevo-dev /dev && "
        "mknod -m 666 /dev/null c 1 3 && mknod -m 666 /dev/full c 1 7 && "
        "ln -s /proc/self/fd/1 /dev/stdout && exec sh \"$0\"' '" +
        inner.string() + "'");
    fs::remove(inner);
    return result;
}

ToolResult FrameTool::runOnTerminal(const std::vector<std::string>& arguments) {
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0) return {-1, "forkpty failed"};
    if (child == 0) {
        if (chdir(directory.c_str()) != 0) _exit(99);
        std::vector<char*> argv{const_cast<char*>(MAREVO_FRAME_TOOL)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(MAREVO_FRAME_TOOL, argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the test process, which
        // would otherwise run and print twice. 98 marks a failed execv, 99 a failed chdir.
        _exit(98);
    }
    std::string shown;
    char buffer[4096];
    // Reading comes before waitpid, as a child that fills the terminal's buffer would block. On
    // Linux read fails with EIO once the child's side is closed, which ends the loop. The :: picks
    // the system call over the member read.
    for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, got);
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, shown};
}

std::vector<std::string> FrameTool::files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename());
    // directory_iterator promises no order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::string FrameTool::read(const std::string& name) const {
    std::ifstream in(directory / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

namespace {

// A file that is no PNG decodes to nothing; libpng need not say so on stderr.
[[noreturn]] void onPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

}  // namespace

DecodedPng decodePng(const fs::path& path) {
    DecodedPng image;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
    if (!file) return image;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, nullptr);
    png_infop info = png_create_info_struct(png);
    // Errors in the libpng calls below jump back here through onPngError. A fresh value is
    // returned, so a file damaged half-way gives no partial rows.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return DecodedPng{};
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    png_get_IHDR(png, info, &width, &height, &image.depth, &image.colourType, nullptr, nullptr,
                 nullptr);
    image.width = width;
    image.height = height;
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    for (int i = 0; i < count; ++i)
        image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    // One byte per pixel suits an 8-bit indexed image: 640 x 480 gives 307200 bytes, with row y
    // starting at y * 640.
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    for (png_uint_32 y = 0; y < height; ++y)
        png_read_row(png, image.pixels.data() + y * width, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

std::vector<std::uint8_t> expectedFrame(std::uint32_t lightClock, std::uint32_t scrollClock) {
    // The tables and the texture serve all later calls, so they are built once, before the first
    // render.
    static const bool ready = [] {
        buildLightMap();
        buildWarpPlanes();
        fillTexture(embeddedImage, Texture);
        bindTexture(Texture);
        return true;
    }();
    (void)ready;
    std::vector<std::uint8_t> frame(frameSize);
    renderFrameAt(frame.data(), lightClock, scrollClock);
    return frame;
}

std::vector<Rgb> imagePalette() {
    std::vector<Rgb> colours;
    for (const std::uint32_t rgb : convertedPalette(MAREVO_IMAGE_FILE)) {
        // The casts keep the low 8 bits: 0x102030 becomes {16, 32, 48}.
        colours.push_back({static_cast<std::uint8_t>(rgb >> 16),
                           static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)});
    }
    return colours;
}
