#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "effect/effect_tables.h"
#include "effect/frame_renderer.h"
#include "effect/image_resource.h"
#include "resources/embedded_image.h"

namespace fs = std::filesystem;

namespace {

struct ToolResult {
    int exitCode;
    std::string errors;
};

class FrameTool : public testing::Test {
protected:
    fs::path directory;

    void SetUp() override {
        directory = fs::temp_directory_path() /
                    ("marevo-frame-test-" + std::to_string(::getpid()) + "-" +
                     testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory);
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    ToolResult run(const std::string& arguments) {
        const fs::path errors = directory / "stderr.txt";
        const std::string command = std::string("cd '") + directory.string() + "' && '" + MAREVO_FRAME_TOOL +
                                    "' " + arguments + " 2>'" + errors.string() + "'";
        const int status = std::system(command.c_str());
        std::ifstream in(errors);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fs::remove(errors);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
    }

    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

struct Decoded {
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0;
    std::vector<png_color> palette;
    std::vector<std::uint8_t> pixels;
};

Decoded decode(const fs::path& path) {
    Decoded image;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return image;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Decoded{};
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    png_get_IHDR(png, info, &image.width, &image.height, &image.depth, &image.colourType, nullptr, nullptr,
                 nullptr);
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    image.palette.assign(colours, colours + count);
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (png_uint_32 y = 0; y < image.height; ++y) png_read_row(png, image.pixels.data() + y * image.width, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

std::vector<std::uint8_t> expectedFrame(std::uint32_t lightClock, std::uint32_t scrollClock) {
    static bool ready = false;
    if (!ready) {
        buildLightMap();
        buildWarpPlanes();
        fillTexture(embeddedImage, Texture);
        bindTexture(Texture);
        ready = true;
    }
    std::vector<std::uint8_t> frame(frameSize);
    renderFrameAt(frame.data(), lightClock, scrollClock);
    return frame;
}

TEST_F(FrameTool, WritesAnIndexedFrameInTheImagesPalette) {
    ASSERT_EQ(run("--clock 31337 --scroll-clock 999 --out f.png").exitCode, 0);
    const Decoded image = decode(directory / "f.png");
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
    EXPECT_EQ(image.depth, 8);
    EXPECT_EQ(image.colourType, PNG_COLOR_TYPE_PALETTE);
    Palette palette;
    convertPalette(embeddedImage, palette);
    ASSERT_EQ(image.palette.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(image.palette[i].red, palette[i].red);
        EXPECT_EQ(image.palette[i].green, palette[i].green);
        EXPECT_EQ(image.palette[i].blue, palette[i].blue);
    }
    EXPECT_EQ(image.pixels, expectedFrame(31337, 999));
    EXPECT_EQ(files(), std::vector<std::string>{"f.png"});
}

TEST_F(FrameTool, WritesANumberedSequenceThatWrapsWithTheClock) {
    ASSERT_EQ(run("--clock 4294967290 --frames 3 --step 5 --out seq.png").exitCode, 0);
    EXPECT_EQ(files(), (std::vector<std::string>{"seq-0000.png", "seq-0001.png", "seq-0002.png"}));
    EXPECT_EQ(decode(directory / "seq-0001.png").pixels, expectedFrame(4294967295u, 4294967295u));
    EXPECT_EQ(decode(directory / "seq-0002.png").pixels, expectedFrame(4, 4));
}

TEST_F(FrameTool, RejectsBadCommandLinesWithOneLineAndNoFile) {
    const std::pair<const char*, const char*> cases[] = {
        {"--clock 0 --out f.png --bogus", "unknown argument"},
        {"--out f.png --clock", "missing value"},
        {"--clock abc --out f.png", "--clock"},
        {"--clock -1 --out f.png", "--clock"},
        {"--clock 4294967296 --out f.png", "--clock"},
        {"--clock 12x --out f.png", "--clock"},
        {"--scroll-clock 99999999999 --out f.png", "--scroll-clock"},
        {"--frames 0 --out f.png", "--frames"},
        {"--frames 100001 --out f.png", "--frames"},
        {"--step '' --frames 2 --out f.png", "--step"},
        {"--clock 0", "--out"},
        {"--out no/such/folder/f.png", "cannot write"},
    };
    for (const auto& [arguments, reason] : cases) {
        const ToolResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments;
        EXPECT_NE(result.errors.find(reason), std::string::npos) << arguments << ": " << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
        EXPECT_TRUE(files().empty()) << arguments;
    }
}

TEST_F(FrameTool, LeavesNoPartialFileWhenTheTargetCannotBeReplaced) {
    fs::create_directories(directory / "taken.png");  // a folder where the file should go
    EXPECT_EQ(run("--out taken.png").exitCode, 2);
    EXPECT_EQ(files(), std::vector<std::string>{"taken.png"});
    EXPECT_TRUE(fs::is_empty(directory / "taken.png"));
}

}  // namespace
