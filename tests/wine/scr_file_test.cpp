// What the cross-built Marevo.scr carries, read from the file itself: a
// 64-bit GUI program that needs no DLL beyond the system's and imports only
// those the loader never looks for beside it, the image as
// RCDATA 102, the name Windows lists it by, its version and its manifest.
#include "tests/wine/pe_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class ScrFile : public testing::Test {
protected:
    void SetUp() override {
        auto read = readPeImage(MAREVO_WINDOWS_SCR);
        ASSERT_TRUE(read.has_value()) << MAREVO_WINDOWS_SCR
                                      << " is missing or not a PE file; build it with: cmake "
                                         "--preset windows && cmake --build build/windows";
        image = std::move(*read);
    }
    PeImage image;
};

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return text;
}

TEST_F(ScrFile, IsA64BitGuiProgramLinkedStatically) {
    EXPECT_EQ(image.machine, 0x8664);
    EXPECT_EQ(image.optionalMagic, 0x20B);
    EXPECT_EQ(image.subsystem, 2);
    std::vector<std::string> dlls;
    for (const auto& dll : image.importedDlls) dlls.push_back(lowered(dll));
    for (const char* needed : {"user32.dll", "kernel32.dll"}) {
        EXPECT_NE(std::find(dlls.begin(), dlls.end(), needed), dlls.end()) << needed;
    }
    // Only system DLLs: no C++ runtime, libgcc or winpthread beside the file.
    for (const auto& dll : dlls) {
        EXPECT_EQ(dll.find("lib"), std::string::npos) << dll;
    }
}

// The loader takes a KnownDLL from the system's own mapped copy and every
// other imported DLL first from the program's folder. DDRAW.dll and WINMM.dll
// are not KnownDLLs, so they are delay-loaded (bound on first use, from the
// system folder) and not in the import table; whatever is left must be one
// of the KnownDLLs of Windows 10 (the registry's Session Manager\KnownDLLs
// list, less the 32-bit layer's own).
TEST_F(ScrFile, ImportsOnlyKnownDllsSoNothingIsTakenFromItsFolder) {
    const std::vector<std::string> knownDlls = {
        "advapi32.dll", "clbcatq.dll",  "combase.dll", "comdlg32.dll", "coml2.dll",
        "difxapi.dll",  "gdi32.dll",    "gdiplus.dll", "imagehlp.dll", "imm32.dll",
        "kernel32.dll", "msctf.dll",    "msvcrt.dll",  "normaliz.dll", "nsi.dll",
        "ole32.dll",    "oleaut32.dll", "psapi.dll",   "rpcrt4.dll",   "sechost.dll",
        "setupapi.dll", "shcore.dll",   "shell32.dll", "shlwapi.dll",  "user32.dll",
        "wldap32.dll",  "ws2_32.dll"};
    ASSERT_FALSE(image.importedDlls.empty());
    for (const auto& dll : image.importedDlls) {
        EXPECT_NE(std::find(knownDlls.begin(), knownDlls.end(), lowered(dll)), knownDlls.end())
            << dll << " is imported but is not a KnownDLL";
    }
    for (const auto& dll : image.importedDlls) {
        EXPECT_NE(lowered(dll), "ddraw.dll");
        EXPECT_NE(lowered(dll), "winmm.dll");
    }
}

TEST_F(ScrFile, CarriesTheImageAsRcdata102) {
    std::ifstream in(MAREVO_IMAGE_FILE, std::ios::binary);
    const std::vector<std::uint8_t> imageFile((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
    ASSERT_EQ(imageFile.size(), 66314u);
    const auto resource = findResource(image, 10, 102);  // RT_RCDATA
    ASSERT_TRUE(resource.has_value());
    EXPECT_TRUE(*resource == imageFile);
}

TEST_F(ScrFile, IsListedAndVersionedAsMarevo11) {
    EXPECT_EQ(findString(image, 1).value_or("<none>"), "Marevo 1.1");
    EXPECT_EQ(findVersionString(image, "FileDescription").value_or("<none>"), "Marevo 1.1");
}

TEST_F(ScrFile, DeclaresItselfDpiAware) {
    const auto manifest = findResource(image, 24, 1);  // RT_MANIFEST, the process's own
    ASSERT_TRUE(manifest.has_value());
    const std::string text(manifest->begin(), manifest->end());
    EXPECT_NE(text.find(">true/pm</dpiAware>"), std::string::npos);
    EXPECT_NE(text.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
}

}  // namespace
